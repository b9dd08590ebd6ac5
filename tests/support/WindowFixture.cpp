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

bool ControllerEnd::send(const QByteArray &bytes) const
{
    if (pty)
        return pty->send(bytes);
    tcp->send(bytes);
    return true;
}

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
    m_pty.reset();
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

Window *WindowFixture::openOver(bool serial)
{
    if (!serial)
        return openOverTcp();
    m_pty = std::make_unique<PtyPair>(QStringLiteral("ttyTolvaneFixture"));
    if (!m_pty->isValid())
        return nullptr;
    Window *w = openOverSerial(*m_pty);
    return w->AntennaSerial1()->isOpen() ? w : nullptr;
}

void WindowFixture::tick()
{
    m_window->AntennaStatusUpdated_Action(m_window->AntennaStatusUpdated());
}

ControllerEnd WindowFixture::orOwn(ControllerEnd end) const
{
    if (!end.tcp && !end.pty)
        end.tcp = m_controller.get();
    return end;
}

QByteArray WindowFixture::sentDuring(const std::function<void()> &action, ControllerEnd end)
{
    end = orOwn(end);
    end.clearReceived();
    action();
    return sentSoFar(end);
}

QByteArray WindowFixture::sentSoFar(ControllerEnd end)
{
    end = orOwn(end);
    // A poll written after the marker would hide it, and Auto, Calibrate and Home switch
    // the timer back on: it is stopped before the marker goes out.
    m_window->AntennaStatusUpdated()->stop();
    QIODevice *link = end.tcp ? static_cast<QIODevice *>(m_window->AntennaSocket1()) : m_window->AntennaSerial1();
    link->write(Marker);
    if (!QTest::qWaitFor([&] { return end.received().endsWith(Marker); }, 5000))
        return "marker never arrived";
    return end.received().chopped(Marker.size());
}

bool WindowFixture::controllerSends(const QByteArray &bytes, ControllerEnd end)
{
    return orOwn(end).send(bytes);
}

bool WindowFixture::feed(const QByteArray &bytes, qint64 decoded, qint64 dropped, ControllerEnd end)
{
    // Counted, not read off the panel: a reply that repeats the last one, or noise, changes
    // nothing there.
    const qint64 read = m_window->bytesReceived() + bytes.size();
    const qint64 decodedBefore = m_window->repliesDecoded();
    const qint64 droppedBefore = m_window->framesTaken() - decodedBefore;
    if (!controllerSends(bytes, end))
        return false;
    // The assembly is armed at every read, so once it is idle after the last bytes it has
    // taken every frame they make.
    if (!QTest::qWaitFor([&] { return m_window->bytesReceived() >= read && !m_window->isAssemblyArmed(); }, 5000))
        return false;
    const qint64 decodedNow = m_window->repliesDecoded() - decodedBefore;
    const qint64 droppedNow = m_window->framesTaken() - m_window->repliesDecoded() - droppedBefore;
    if (decodedNow == decoded && droppedNow == dropped)
        return true;
    qWarning("%lld frames decoded and %lld dropped, not %lld and %lld", decodedNow, droppedNow, decoded, dropped);
    return false;
}

PeersFixture::PeersFixture() = default;

PeersFixture::~PeersFixture() = default;

bool PeersFixture::initPeers()
{
    m_home = std::make_unique<TempHome>();
    m_messages = std::make_unique<MessageRecorder>();
    m_radio = std::make_unique<FakeRadio>();
    m_controller = std::make_unique<FakeController>();
    if (!m_radio->isListening() || !m_controller->listen())
        return false;
    initialiseQuietPrefs();
    prefs()[PrefKeys::AntennaIP] = m_controller->address();
    prefs()[PrefKeys::AntennaPort] = QString::number(m_controller->port());
    prefs()[PrefKeys::Radio] = QStringLiteral("127.0.0.1");
    Window::setRadioPortForTesting(m_radio->port());
    return true;
}

void PeersFixture::cleanupPeers()
{
    Window::setRadioPortForTesting(4992);
    m_controller.reset();
    m_radio.reset();
    m_messages.reset();
    m_home.reset();
}
