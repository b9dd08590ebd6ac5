#include "main_window/formMainWindow.h"

#include <QLocale>

#include "main_window/Protocol.h"
#include "platform/Controls.h"
#include "platform/Messages.h"
#include "platform/Numbers.h"

namespace formMainWindow {

QString formMainWindow::Hex32(qint32 value) const { return protocol::hex32(value); }

void formMainWindow::SetFrequency(qint64 kHz)
{
    // The 24-bit field would wrap a frequency it cannot carry into another one.
    if (!protocol::fieldCarries(kHz)) {
        platform::beep();
        return;
    }
    sendFrame(protocol::setFrequencyFrame(kHz, Direction));
}

void formMainWindow::SetDirection(const QString &direction)
{
    if (direction == Direction)
        return;
    NewDir = direction;
    sendFrame(protocol::setDirectionFrame(Frequency, direction));
}

void formMainWindow::ProcessResponseAntenna(const QString &hexReply)
{
    const protocol::StatusReply reply = protocol::decodeReply(hexReply);

    Frequency = reply.frequencyKHz;
    // Operators read MHz with a point, whatever the desktop's locale says.
    QString text = platform::Format(double(Frequency) / 1000, QStringLiteral("#.000"));
    const QString separator = QLocale().decimalPoint();
    if (const qsizetype at = text.indexOf(separator); at >= 0)
        text.replace(at, separator.size(), u'.');
    FreqLabel()->setText(text);

    oTuning()->setFillColor(platform::rgb(reply.moving ? 0xFF0000 : 0x00FF00));

    if (reply.direction)
        Direction = *reply.direction;
    if (NewDir.isEmpty())
        NewDir = Direction;
    TrackFlag = reply.trackFlag;

    // A radio on a transverter band sits above what the frame can carry; following it would
    // beep at every reply, so the antenna just stays where it is.
    if (Frequency != 0 && RadioFreq != 0 && qAbs(Frequency - RadioFreq) > 10 && protocol::fieldCarries(RadioFreq))
        SetFrequency(RadioFreq);

    UpdateColors();
}

} // namespace formMainWindow
