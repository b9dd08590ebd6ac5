#include "main_window/formMainWindow.h"

#include <QPainter>
#include <QPixmap>

#include "main_window/Bands.h"
#include "main_window/Colours.h"
#include "main_window/Frequency.h"
#include "main_window/Protocol.h"
#include "platform/Controls.h"

// What a decoded reply shows: the frequency field, the motion lamp and the lit buttons.
namespace formMainWindow {

// A bar across the button, clear of the top and the right edge; the rest of the picture
// shows the face beneath. Every reply sets every bar, and a flood brings hundreds of replies
// at once: each picture is drawn once, and the same one set again costs nothing.
const QPixmap &formMainWindow::barPicture(const QSize &size, quint32 colour)
{
    QPixmap &picture = m_barPictures[{size.width(), size.height(), colour}];
    if (picture.isNull()) {
        picture = QPixmap(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 3, size.width() - 4, size.height() - 5), platform::rgb(colour));
    }
    return picture;
}

void formMainWindow::ProcessResponseAntenna(const QString &hexReply)
{
    const protocol::StatusReply reply = protocol::decodeReply(hexReply);

    Frequency = reply.frequencyKHz;
    FreqLabel()->setText(frequency::shownMHz(Frequency));

    oTuning()->setFillColor(platform::rgb(reply.moving ? colours::Moving : colours::AtRest));

    if (reply.direction)
        Direction = *reply.direction;
    // A press is carried out once reported; from then on the controller's own turns are
    // followed, and a misread reply is shown, never corrected with a frame of its own.
    if (m_directionRequested && Direction == NewDir)
        m_directionRequested = false;
    if (!m_directionRequested)
        NewDir = Direction;
    TrackFlag = reply.trackFlag;

    if (frequency::followsRadio(Frequency, RadioFreq))
        SetFrequency(RadioFreq);

    UpdateColors();
}

// Repainted from the reported state alone, so a light follows the controller, never a press.
// Each button is given its picture once: a lit button set unlit first would have its mask
// found twice for every reply.
void formMainWindow::UpdateColors()
{
    const QSize wide = bbNormal()->size();
    const QSize narrow = bb6()->size();
    const QPixmap &wideLit = barPicture(wide, colours::Lit);
    const QPixmap &wideUnlit = barPicture(wide, colours::Unlit);
    const QPixmap &narrowLit = barPicture(narrow, colours::Lit);
    const QPixmap &narrowUnlit = barPicture(narrow, colours::Unlit);

    platform::BevelButton *litDirection = nullptr;
    if (Direction == QLatin1StringView("BID"))
        litDirection = bbBiDir();
    else if (Direction == QLatin1StringView("180"))
        litDirection = bb180();
    else if (Direction == QLatin1StringView("34"))
        litDirection = bb34();
    else if (Direction == QLatin1StringView("Normal"))
        litDirection = bbNormal();

    platform::BevelButton *litBand = nullptr;
    for (const BandButton &band : BandButtons) {
        if (band.lights(Frequency)) {
            litBand = m_controls.get<platform::BevelButton>(QString::fromLatin1(band.name));
            break;
        }
    }

    platform::BevelButton *const autoButton = bbAuto();
    for (QObject *control : controls()) {
        auto *button = qobject_cast<platform::BevelButton *>(control);
        if (!button || button->objectName().contains(QLatin1StringView("Go")))
            continue;
        const QPixmap *picture = nullptr;
        if (button->width() == wide.width())
            picture = &wideUnlit;
        if (button->width() == narrow.width())
            picture = &narrowUnlit;
        if (button == autoButton)
            picture = TrackFlag == 1 ? &wideLit : &wideUnlit;
        if (button == litDirection)
            picture = &wideLit;
        if (button == litBand)
            picture = &narrowLit;
        if (picture)
            button->setPicture(*picture);
    }
}

} // namespace formMainWindow
