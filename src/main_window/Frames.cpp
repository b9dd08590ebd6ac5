/*
 * Builds the frames that set the controller's frequency and direction, and applies a decoded
 * status reply to the panel. A reply stores the reported frequency, direction and track flag,
 * shows the frequency, and sends a frequency frame when followsRadio finds the antenna off the
 * radio's frequency.
 */
#include "main_window/formMainWindow.h"

#include "main_window/Frequency.h"
#include "main_window/Protocol.h"
#include "platform/Controls.h"
#include "platform/Messages.h"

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
    FreqLabel()->setText(frequency::shownMHz(Frequency));

    oTuning()->setFillColor(platform::rgb(reply.moving ? 0xFF0000 : 0x00FF00));

    if (reply.direction)
        Direction = *reply.direction;
    // NewDir takes the reported direction only while it is empty, so a direction once set by
    // SetDirection stays in NewDir through later replies.
    if (NewDir.isEmpty())
        NewDir = Direction;
    TrackFlag = reply.trackFlag;

    if (frequency::followsRadio(Frequency, RadioFreq))
        SetFrequency(RadioFreq);

    UpdateColors();
}

} // namespace formMainWindow
