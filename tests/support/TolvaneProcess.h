#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "main_window/Layout.h"

// The real tolvane executable, started as a user would start it: in a home of its own,
// on the X display, driven with xdotool and looked at through screenshots.
class TolvaneProcess
{
public:
    // Why the program cannot be run on a display here, or empty when it can.
    static QString cannotRun();
    static QString sourceDir();

    TolvaneProcess();
    // Another copy of the program, in a home that another one made.
    explicit TolvaneProcess(const QString &home);
    ~TolvaneProcess();

    // The home the program will see; its preferences live below it.
    QString home() const { return m_home; }
    QString prefsFolder() const;
    QString prefsFile() const;
    // Writes the preferences file before the start, as a previous run would have left it.
    bool writePrefs(const QJsonObject &prefs) const;
    bool writePrefsBytes(const QByteArray &bytes) const;
    QJsonObject readPrefs() const;

    bool start();
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    bool waitForExit(int timeoutMs = 10000);
    // Ends the program with SIGKILL, as a crash would, leaving it no chance to clean up;
    // trouble() then takes the end as meant.
    void killHard();
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    // Everything the program wrote to its standard error so far.
    QByteArray errorOutput();
    // What went wrong inside the program, as a test should hear it: a crash, or a
    // sanitizer's report. Empty when nothing did.
    QString trouble();

    // Every visible top-level window titled "Tolvane", found within the time given.
    QStringList windows(int timeoutMs = 10000);
    // The main window: waits for it, and learns how tall its menu bar is.
    bool waitForMainWindow(int timeoutMs = 15000);
    // A "Tolvane" window that is not the main window: the program's message box.
    QString waitForMessageBox(int timeoutMs = 15000);
    bool waitForWindowGone(const QString &window, int timeoutMs = 10000);
    QString mainWindow() const { return m_window; }
    int menuBarHeight() const { return m_menuBarHeight; }

    // Clicks the middle of a control; the rectangle is in the control area's points,
    // as the window's layout gives them.
    bool click(const QRect &control);
    // Gives the window keyboard focus and types keys in xdotool's notation.
    bool key(const QString &window, const QString &keys);

    // A screenshot of the whole main window, menu bar included.
    QImage grabWindow();
    // A screenshot of the control area alone, menu bar cut off.
    QImage grab();
    // The colour at a point of the control area in a fresh screenshot.
    QColor colourAt(const QPoint &point);
    // Waits until the colour at the point is the one expected; false with the last seen.
    bool waitForColour(const QPoint &point, const QColor &expected, int timeoutMs, QColor *seen = nullptr);

    // Resident memory of the running program, in KiB, or -1.
    qint64 residentKiB() const;

private:
    std::optional<QTemporaryDir> m_ownHome;
    QString m_home;
    QProcess m_process;
    bool m_killed = false;
    QByteArray m_errorOutput;
    QString m_window;
    int m_menuBarHeight = -1;
};

// Where the panel's controls stand in the control area, as the window's layout puts them.
namespace Panel {
inline const QRect bb80 = formMainWindow::layoutRect(u"bb80");
inline const QRect bb40 = formMainWindow::layoutRect(u"bb40");
inline const QRect bb20 = formMainWindow::layoutRect(u"bb20");
inline const QRect bb15 = formMainWindow::layoutRect(u"bb15");
inline const QRect bbUpCourse = formMainWindow::layoutRect(u"bbUpCourse");
inline const QRect bbUpFine = formMainWindow::layoutRect(u"bbUpFine");
inline const QRect bbNormal = formMainWindow::layoutRect(u"bbNormal");
inline const QRect bb180 = formMainWindow::layoutRect(u"bb180");
inline const QRect bbBiDir = formMainWindow::layoutRect(u"bbBiDir");
inline const QRect bbAuto = formMainWindow::layoutRect(u"bbAuto");
inline const QRect bbGo = formMainWindow::layoutRect(u"bbGo");
// A point on a button's bar, clear of its caption and of the focus frame.
constexpr QPoint onBar(const QRect &button) { return button.topLeft() + QPoint(4, 8); }
// The middle of a lamp.
constexpr QPoint middle(const QRect &lamp) { return lamp.topLeft() + QPoint(lamp.width() / 2, lamp.height() / 2); }
inline const QPoint AntennaStatus = middle(formMainWindow::layoutRect(u"AntennaStatus"));
inline const QPoint oTuning = middle(formMainWindow::layoutRect(u"oTuning"));
} // namespace Panel

// The preferences of a station whose controller answers on 127.0.0.1 at the given port,
// the radio link off.
QJsonObject prefsForController(quint16 port);

class FakeController;

// The program started with preferences that point at the controller, and linked to it.
bool startConnected(FakeController &controller, TolvaneProcess &tolvane);
// Forgets what the controller has received, then waits for the next status poll.
bool waitForPoll(FakeController &controller, int timeoutMs = 4000);
// What went on the wire besides the status polls.
QByteArray withoutPolls(QByteArray bytes);

// Resident memory of a running process, in KiB, or -1.
qint64 residentKiB(qint64 pid);

// Runs an external tool while the test's event loop keeps serving its fixtures, and
// stops it once the time is up. True when it exited with code 0 in time; `output`, when
// given, gets its standard output once it has finished, whatever its exit code.
bool runTool(const QString &program, const QStringList &arguments, int timeoutMs, QByteArray *output = nullptr);
