#include "support/WindowFixture.h"

#include <QTest>

#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/FakeRadio.h"
#include "support/PtyPair.h"

using formMainWindow::Window;

namespace {

// Written by the test on the program's own socket after an action, so that everything
// the action wrote has arrived once the marker has.
const QByteArray Marker("<end>");

} // namespace

void WindowFixture::initFixture()
{
    m_home = std::make_unique<TempHome>();
    m_messages = std::make_unique<MessageRecorder>();
    initialiseQuietPrefs();
    m_controller = std::make_unique<FakeController>();
}

void WindowFixture::cleanupFixture()
{
    m_window.reset();
    m_controller.reset();
    AppPreferences::Preferences.reset();
    m_messages.reset();
    m_home.reset();
}

Window *WindowFixture::openWindow(bool stopTimer)
{
    m_window = std::make_unique<Window>();
    if (stopTimer)
        m_window->AntennaStatusUpdated()->stop();
    return m_window.get();
}

Window *WindowFixture::openOverTcp(bool stopTimer)
{
    if (!m_controller->listen())
        return nullptr;
    prefs()[PrefKeys::AntennaComType] = 0;
    prefs()[PrefKeys::AntennaIP] = m_controller->address();
    prefs()[PrefKeys::AntennaPort] = QString::number(m_controller->port());
    openWindow(stopTimer);
    if (!m_controller->waitForClient())
        return nullptr;
    return m_window.get();
}

Window *WindowFixture::openOverSerial(const PtyPair &pty)
{
    prefs()[PrefKeys::AntennaComType] = 1;
    prefs()[PrefKeys::AntennaSerialPort] = pty.deviceName();
    return openWindow();
}

void WindowFixture::tick()
{
    m_window->AntennaStatusUpdated_Action(m_window->AntennaStatusUpdated());
}

QByteArray WindowFixture::sentDuring(const std::function<void()> &action)
{
    m_controller->clearReceived();
    action();
    return sentSoFar();
}

QByteArray WindowFixture::sentSoFar()
{
    // A poll written after the marker would hide it, and Auto, Calibrate and Home switch
    // the timer back on: it is stopped before the marker goes out.
    m_window->AntennaStatusUpdated()->stop();
    m_window->AntennaSocket1()->write(Marker);
    if (!QTest::qWaitFor([&] { return m_controller->received().endsWith(Marker); }, 5000))
        return "marker never arrived";
    return m_controller->received().chopped(Marker.size());
}

bool WindowFixture::report(const QByteArray &bytes, qint64 frames)
{
    // Counted, not read off the panel: a reply that repeats the last one, or noise, changes
    // nothing there.
    const qint64 target = m_window->framesTaken() + frames;
    m_controller->send(bytes);
    return QTest::qWaitFor([&] { return m_window->framesTaken() >= target; }, 5000)
           && m_window->framesTaken() == target;
}

void initialisePrefsForPeers(const FakeController &controller, const FakeRadio &radio)
{
    initialiseQuietPrefs();
    prefs()[PrefKeys::AntennaIP] = controller.address();
    prefs()[PrefKeys::AntennaPort] = QString::number(controller.port());
    prefs()[PrefKeys::Radio] = QStringLiteral("127.0.0.1");
    Window::setRadioPortForTesting(radio.port());
}
