#include "main_window/formMainWindow.h"

#include <QPainter>
#include <QPixmap>

#include <array>

#include "main_window/Colours.h"
#include "main_window/Frequency.h"
#include "main_window/Protocol.h"
#include "platform/Controls.h"

// What a decoded reply shows: the frequency field, the motion lamp and the lit buttons.
namespace formMainWindow {

namespace {

// A bar across the button, clear of the top and the right edge; the rest of the picture
// shows the face beneath.
QPixmap barPicture(const QSize &size, quint32 colour)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 3, size.width() - 4, size.height() - 5), platform::rgb(colour));
    return picture;
}

struct BandRange
{
    platform::BevelButton *(formMainWindow::*button)() const;
    qint64 lowKHz;   // inclusive
    qint64 highKHz;  // inclusive
};

// 80 m and 60 m have no range: their buttons are never lit.
constexpr std::array<BandRange, 8> BandRanges{{
    {&formMainWindow::bb40, 7000, 7350},
    {&formMainWindow::bb30, 10100, 10150},
    {&formMainWindow::bb20, 14000, 14350},
    {&formMainWindow::bb17, 18000, 18150},
    {&formMainWindow::bb15, 21000, 21350},
    {&formMainWindow::bb12, 24800, 25000},
    {&formMainWindow::bb10, 28000, 29700},
    {&formMainWindow::bb6, 50000, 60000},
}};

} // namespace

void formMainWindow::ProcessResponseAntenna(const QString &hexReply)
{
    const protocol::StatusReply reply = protocol::decodeReply(hexReply);

    Frequency = reply.frequencyKHz;
    FreqLabel()->setText(frequency::shownMHz(Frequency));

    oTuning()->setFillColor(platform::rgb(reply.moving ? colours::Moving : colours::AtRest));

    if (reply.direction)
        Direction = *reply.direction;
    if (NewDir.isEmpty())
        NewDir = Direction;
    TrackFlag = reply.trackFlag;

    if (frequency::followsRadio(Frequency, RadioFreq))
        SetFrequency(RadioFreq);

    UpdateColors();
}

// Repainted from the reported state alone, so a light follows the controller, never a press.
void formMainWindow::UpdateColors()
{
    const QSize wide = bbNormal()->size();
    const QSize narrow = bb6()->size();
    const QPixmap wideLit = barPicture(wide, colours::Lit);
    const QPixmap wideUnlit = barPicture(wide, colours::Unlit);
    const QPixmap narrowLit = barPicture(narrow, colours::Lit);
    const QPixmap narrowUnlit = barPicture(narrow, colours::Unlit);

    for (QObject *control : controls()) {
        auto *button = qobject_cast<platform::BevelButton *>(control);
        if (!button || button->objectName().contains(QLatin1StringView("Go")))
            continue;
        if (button->width() == wide.width())
            button->setPicture(wideUnlit);
        if (button->width() == narrow.width())
            button->setPicture(narrowUnlit);
    }

    if (Direction == QLatin1StringView("BID"))
        bbBiDir()->setPicture(wideLit);
    else if (Direction == QLatin1StringView("180"))
        bb180()->setPicture(wideLit);
    else if (Direction == QLatin1StringView("34"))
        bb34()->setPicture(wideLit);
    else if (Direction == QLatin1StringView("Normal"))
        bbNormal()->setPicture(wideLit);

    bbAuto()->setPicture(TrackFlag == 1 ? wideLit : wideUnlit);

    for (const BandRange &range : BandRanges) {
        if (Frequency >= range.lowKHz && Frequency <= range.highKHz) {
            (this->*range.button)()->setPicture(narrowLit);
            break;
        }
    }
}

} // namespace formMainWindow
