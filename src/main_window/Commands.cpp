#include "main_window/formMainWindow.h"

#include <functional>
#include <optional>

#include "main_window/Bands.h"
#include "main_window/Frequency.h"
#include "main_window/Protocol.h"
#include "platform/Messages.h"
#include "prefs/Prefs.h"

namespace formMainWindow {

namespace {

constexpr qint64 CoarseStepKHz = 50;
constexpr qint64 FineStepKHz = 5;

// Until the controller has first reported, a frame could carry only what nobody reported:
// 0 kHz, a step from 0, or Normal for an antenna set to another mode. The press beeps.
bool refusedBeforeAnyReport(const Window *window)
{
    if (window->hasReported())
        return false;
    platform::beep();
    return true;
}

// The key is read at every press: band settings saved a moment ago apply at once.
void sendBand(Window *window, const BandButton &band)
{
    if (refusedBeforeAnyReport(window))
        return;
    const std::optional<qint64> kHz = frequency::storedBandKHz(prefs()[band.key]);
    if (!kHz) {
        platform::beep();
        return;
    }
    window->SetFrequency(*kHz);
}

// Steps start from what the controller last reported, so quick presses do not add up
// before the antenna has moved.
void step(Window *window, qint64 kHz)
{
    if (!refusedBeforeAnyReport(window))
        window->SetFrequency(window->Frequency + kHz);
}

void requestDirection(Window *window, const QString &direction)
{
    if (!refusedBeforeAnyReport(window))
        window->SetDirection(direction);
}

// The poll stays off the wire while one of these goes out, and the timer is running again
// however the send ends.
void withStatusTimerOff(Window *window, const std::function<void()> &send)
{
    auto *timer = window->AntennaStatusUpdated();
    timer->stop();
    struct RestartOnExit
    {
        QTimer *timer;
        ~RestartOnExit() { timer->start(); }
    } restart{timer};
    if (!refusedBeforeAnyReport(window))
        send();
}

} // namespace

void formMainWindow::bb40_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb40")); }
void formMainWindow::bb30_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb30")); }
void formMainWindow::bb20_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb20")); }
void formMainWindow::bb17_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb17")); }
void formMainWindow::bb15_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb15")); }
void formMainWindow::bb12_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb12")); }
void formMainWindow::bb10_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb10")); }
void formMainWindow::bb6_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb6")); }
void formMainWindow::bb60_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb60")); }
void formMainWindow::bb80_Pressed(platform::BevelButton *) { sendBand(this, bandButton("bb80")); }

void formMainWindow::bbDownCoarse_Pressed(platform::BevelButton *) { step(this, -CoarseStepKHz); }
void formMainWindow::bbUpCourse_Pressed(platform::BevelButton *) { step(this, CoarseStepKHz); }
void formMainWindow::bbDownFine_Pressed(platform::BevelButton *) { step(this, -FineStepKHz); }
void formMainWindow::bbUpFine_Pressed(platform::BevelButton *) { step(this, FineStepKHz); }

void formMainWindow::bbNormal_Pressed(platform::BevelButton *) { requestDirection(this, QStringLiteral("Normal")); }
void formMainWindow::bb180_Pressed(platform::BevelButton *) { requestDirection(this, QStringLiteral("180")); }
void formMainWindow::bbBiDir_Pressed(platform::BevelButton *) { requestDirection(this, QStringLiteral("BID")); }
void formMainWindow::bb34_Pressed(platform::BevelButton *) { requestDirection(this, QStringLiteral("34")); }

void formMainWindow::bbAuto_Pressed(platform::BevelButton *)
{
    withStatusTimerOff(this, [this] {
        // A report has told the tracking state, so there is a command to toggle it.
        if (const std::optional<QByteArray> frame = protocol::autoFrame(Frequency, Direction, TrackFlag))
            sendFrame(*frame);
    });
}

void formMainWindow::bbManual_Pressed(platform::BevelButton *)
{
    withStatusTimerOff(this, [this] { sendFrame(protocol::calibrateFrame(Frequency, Direction)); });
}

void formMainWindow::bbHome_Pressed(platform::BevelButton *)
{
    withStatusTimerOff(this, [this] { sendFrame(protocol::homeFrame(Frequency, Direction)); });
}

void formMainWindow::bbGo_Pressed(platform::BevelButton *)
{
    if (refusedBeforeAnyReport(this))
        return;
    const std::optional<qint64> kHz = frequency::typedKHz(NewFreqText()->text());
    if (!kHz) {
        platform::beep();
        return;
    }
    SetFrequency(*kHz);
}

} // namespace formMainWindow
