#pragma once

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <memory>

#include "main_window/formMainWindow.h"
#include "support/FakeController.h"
#include "support/PtyPair.h"
#include "support/TestEnv.h"

class FakeRadio;

// The controller's side of the window's link: the fixture's own loopback controller unless a
// case names another one, or the pseudo-terminal of a serial link.
struct ControllerEnd
{
    FakeController *tcp = nullptr;
    PtyPair *pty = nullptr;

    QByteArray received() const { return tcp ? tcp->received() : pty->received(); }
    void clearReceived() const { tcp ? tcp->clearReceived() : pty->clearReceived(); }
    // False when the bytes could not be sent.
    bool send(const QByteArray &bytes) const;
};

// The main window inside the test's own process, with a home, a message recorder and a
// fake controller of its own for every case. A test class derives from it and calls
// initFixture() from init() and cleanupFixture() from cleanup().
class WindowFixture
{
protected:
    // Owns the window as a unique_ptr would, but lets go of one that its closing deleted.
    class WindowHolder
    {
    public:
        WindowHolder() = default;
        WindowHolder(const WindowHolder &) = delete;
        WindowHolder &operator=(const WindowHolder &) = delete;
        ~WindowHolder() { reset(); }

        WindowHolder &operator=(std::unique_ptr<formMainWindow::Window> window)
        {
            reset();
            m_window = window.release();
            return *this;
        }
        void reset() { delete m_window.data(); }
        formMainWindow::Window *get() const { return m_window.data(); }
        formMainWindow::Window *operator->() const { return m_window.data(); }
        explicit operator bool() const { return !m_window.isNull(); }

    private:
        QPointer<formMainWindow::Window> m_window;
    };

    // Everything fresh for a case: the home, the recorder, a quiet store (see
    // initialiseQuietPrefs) and a controller that is not listening yet.
    void initFixture();
    void cleanupFixture();

    // The window as the store has it. Most cases drive the status tick by hand, so that
    // nothing is written behind their back: the timer is stopped unless asked otherwise.
    formMainWindow::Window *openWindow(bool stopTimer = true);
    // The window linked to the fake controller over TCP, or null when the link never came up.
    formMainWindow::Window *openOverTcp(bool stopTimer = true);
    // The window with its serial link on the pseudo-terminal, its timer stopped.
    formMainWindow::Window *openOverSerial(const PtyPair &pty);
    // Over a pseudo-terminal of the fixture's own when `serial`, else over TCP; null when the
    // link is not up. linkEnd() is then the controller's side.
    formMainWindow::Window *openOver(bool serial);
    ControllerEnd linkEnd() const { return {nullptr, m_pty.get()}; }
    // One status tick, as the timer would run it.
    void tick();

    // What the program wrote to the controller during the action, or since the last clear.
    QByteArray sentDuring(const std::function<void()> &action, ControllerEnd end = {});
    QByteArray sentSoFar(ControllerEnd end = {});
    // Bytes from the controller's side of the link; false when they could not be sent.
    bool controllerSends(const QByteArray &bytes, ControllerEnd end = {});
    // Feeds bytes through the link and waits until the window has read them all and run its
    // assembly over them; false unless it then decoded and dropped as noise just so many
    // frames. Bytes that make no frame wait in the buffer for the next poll.
    bool feed(const QByteArray &bytes, qint64 decoded, qint64 dropped, ControllerEnd end = {});
    // Replies, every one of them decoded.
    bool report(const QByteArray &replies, qint64 count = 1, ControllerEnd end = {})
    {
        return feed(replies, count, 0, end);
    }
    // Bytes that hold no reply: nothing decoded, and so many frames dropped.
    bool sendNoise(const QByteArray &bytes, qint64 dropped = 0, ControllerEnd end = {})
    {
        return feed(bytes, 0, dropped, end);
    }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<FakeController> m_controller;
    std::unique_ptr<PtyPair> m_pty;  // made by openOver
    WindowHolder m_window;

private:
    ControllerEnd orOwn(ControllerEnd end) const;
};

// For a case that runs the window by itself, on its own timer, between a fake controller and
// a fake radio: a home, a message recorder, both peers listening, and a fresh in-memory store
// whose controller and radio they are. The program knows only the radio's own port, so the
// window is pointed at this one's through the test-only hook, which cleanupPeers() puts back.
// A test class derives from it and calls both from init() and cleanup().
class PeersFixture
{
protected:
    PeersFixture();
    ~PeersFixture();

    // False when a peer could not listen.
    bool initPeers();
    void cleanupPeers();

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<FakeRadio> m_radio;
    std::unique_ptr<FakeController> m_controller;
};
