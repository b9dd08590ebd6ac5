/*
 * Drives the real program as a child process for end-to-end tests on an X display. A
 * TolvaneProcess writes preferences into a home, then starts the executable with that home's
 * variables. xdotool finds the program's windows by title, and the main window is told apart from
 * message boxes by its size. The main window's id and menu bar height, found once, let clicks and
 * screenshots use control-area coordinates. Free helpers run tools with the event loop live, wait
 * for the controller's poll, and read a process's resident memory.
 */
#include "support/TolvaneProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include "support/FakeController.h"
#include "support/TestEnv.h"

namespace {

// The control area of the main window; the menu bar sits above it.
constexpr int AreaWidth = 334;
// The main window is this high plus its menu bar; waitForMainWindow measures the difference.
constexpr int AreaHeight = 189;

struct Geometry
{
    int width = -1;
    int height = -1;
};

// Parses xdotool's --shell lines such as "WIDTH=334". Either value stays -1 when the tool fails or
// its line is absent, so a failed lookup never matches the main window.
Geometry geometryOf(const QString &window)
{
    QByteArray output;
    Geometry geometry;
    if (!runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window},
                 5000, &output))
        return geometry;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("WIDTH="))
            geometry.width = line.mid(6).toInt();
        else if (line.startsWith("HEIGHT="))
            geometry.height = line.mid(7).toInt();
    }
    return geometry;
}

bool isMainWindow(const Geometry &geometry)
{
    // Only the main window has the control area's width and a height above the area's, the menu
    // bar taking up the rest.
    return geometry.width == AreaWidth && geometry.height > AreaHeight;
}

} // namespace

bool runTool(const QString &program, const QStringList &arguments, int timeoutMs, QByteArray *output)
{
    QProcess tool;
    // Separate channels keep the tool's error text out of the standard output that callers parse.
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(program, arguments);
    if (!tool.waitForStarted(5000))
        return false;
    // Waiting with the event loop running, so that fake peers keep accepting and reading.
    const bool finished = QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, timeoutMs);
    if (!finished) {
        // A tool that overruns its time is killed and counts as failed, and none of its output is
        // passed back.
        tool.kill();
        tool.waitForFinished(2000);
        return false;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QJsonObject prefsForController(quint16 port)
{
    // Starts from the first-run values, so the only difference from a fresh install is where the
    // controller is.
    QJsonObject settings = firstStart();
    settings.insert("AntennaIP", "127.0.0.1");
    settings.insert("AntennaPort", QString::number(port));
    return settings;
}

bool startConnected(FakeController &controller, TolvaneProcess &tolvane)
{
    // The steps must run in this order. The controller listens first so its port is known, and the
    // preferences are written before the program reads them. The client is awaited only once the
    // window is up; the first step that fails stops the rest.
    return controller.listen() && tolvane.writePrefs(prefsForController(controller.port())) && tolvane.start()
           && tolvane.waitForMainWindow() && controller.waitForClient(10000);
}

bool waitForPoll(FakeController &controller, int timeoutMs)
{
    const QByteArray poll = QByteArray::fromHex("3F410D");
    // Clearing first means only a poll sent after this call counts, not one already received.
    controller.clearReceived();
    return QTest::qWaitFor([&] { return controller.received().contains(poll); }, timeoutMs);
}

QByteArray withoutPolls(QByteArray bytes)
{
    // Removes every occurrence of the poll bytes, leaving only what the program sent besides its
    // polls.
    return bytes.replace(QByteArray::fromHex("3F410D"), QByteArray());
}

QString TolvaneProcess::cannotRun()
{
    // tests/CMakeLists.txt looks for this prefix to report the whole test as skipped.
    const QString prefix = QStringLiteral("end-to-end tests cannot run here: ");
    // Returns the first missing need it finds; an empty string means every check passed.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return prefix + QStringLiteral("no X display (DISPLAY is unset); scripts/test runs this suite under xvfb-run");
    for (const char *tool : {"xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return prefix + QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool));
    }
    if (!QFileInfo(QStringLiteral(TOLVANE_EXECUTABLE)).isExecutable())
        return prefix + QStringLiteral("the tolvane executable is missing: " TOLVANE_EXECUTABLE);
    return QString();
}

QString TolvaneProcess::sourceDir()
{
    return QStringLiteral(TOLVANE_SOURCE_DIR);
}

// This constructor makes and owns a temporary home. The other uses a home path the caller provides
// and keeps.
TolvaneProcess::TolvaneProcess() : m_ownHome(std::in_place), m_home(m_ownHome->path()) {}

TolvaneProcess::TolvaneProcess(const QString &home) : m_home(home) {}

TolvaneProcess::~TolvaneProcess()
{
    // A child still running at destruction is killed and waited for, so no program outlives the
    // test that started it.
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TolvaneProcess::prefsFolder() const
{
    return prefsFolderIn(home());
}

QString TolvaneProcess::prefsFile() const
{
    return prefsFileIn(home());
}

bool TolvaneProcess::writePrefs(const QJsonObject &prefs) const
{
    return writePrefsBytes(QJsonDocument(prefs).toJson());
}

bool TolvaneProcess::writePrefsBytes(const QByteArray &bytes) const
{
    return writeFile(prefsFile(), bytes);
}

QJsonObject TolvaneProcess::readPrefs() const
{
    return QJsonDocument::fromJson(readFile(prefsFile())).object();
}

bool TolvaneProcess::start()
{
    // The runtime folder is made before every start, because the child's XDG_RUNTIME_DIR points
    // there.
    if (!makeRuntimeFolder(home()))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program draws on the real display, not into the test's offscreen buffer.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const auto &[name, value] : homeEnvironment(home()))
        environment.insert(QString::fromLatin1(name), value);
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(QStringLiteral(TOLVANE_EXECUTABLE));
    m_process.start();
    // Allows ten seconds to launch; false when the executable cannot be started.
    return m_process.waitForStarted(10000);
}

bool TolvaneProcess::waitForExit(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

void TolvaneProcess::killHard()
{
    // Marks the kill as wanted, so that trouble does not report the crash exit it causes.
    m_killed = true;
    m_process.kill();
}

QByteArray TolvaneProcess::errorOutput()
{
    // Reading drains the channel, so the output is accumulated, and each call returns everything
    // the program has written to its error channel so far.
    m_errorOutput += m_process.readAllStandardError();
    return m_errorOutput;
}

QString TolvaneProcess::trouble()
{
    const QByteArray output = errorOutput();
    // Sanitizer text is reported even after a normal exit. A crash counts only when the test did
    // not kill the program itself.
    if (output.contains("Sanitizer") || output.contains("runtime error:"))
        return QStringLiteral("the sanitizer reported:\n") + QString::fromLocal8Bit(output);
    if (m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit && !m_killed)
        return QStringLiteral("the program crashed:\n") + QString::fromLocal8Bit(output);
    return QString();
}

QStringList TolvaneProcess::windows(int timeoutMs)
{
    QByteArray output;
    // --sync makes xdotool wait, up to the timeout, for a visible window whose title is exactly
    // the program's. On failure the list is empty.
    if (!runTool(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral("^Tolvane$")},
                 timeoutMs, &output))
        return {};
    return QString::fromLatin1(output).split(u'\n', Qt::SkipEmptyParts);
}

bool TolvaneProcess::waitForMainWindow(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && isRunning()) {
        // Each round gets only the time left, so the whole wait stays within timeoutMs; the loop
        // also ends as soon as the program exits.
        for (const QString &window : windows(int(deadline.remainingTime()))) {
            const Geometry geometry = geometryOf(window);
            if (isMainWindow(geometry)) {
                m_window = window;
                // Example: a window 214 pixels high gives a menu bar of 214 - 189 = 25 pixels.
                m_menuBarHeight = geometry.height - AreaHeight;
                return true;
            }
        }
        QTest::qWait(100);
    }
    return false;
}

QString TolvaneProcess::waitForMessageBox(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && isRunning()) {
        for (const QString &window : windows(int(deadline.remainingTime()))) {
            // Any visible window with the title that lacks the main window's size counts as a
            // message box.
            if (!isMainWindow(geometryOf(window)))
                return window;
        }
        QTest::qWait(100);
    }
    return QString();
}

bool TolvaneProcess::waitForWindowGone(const QString &window, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            QByteArray output;
            // No --sync here, since that waits for a match to appear while this waits for one to
            // vanish. A failed search leaves the output empty, which counts as gone.
            runTool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Tolvane$")},
                    5000, &output);
            return !QString::fromLatin1(output).split(u'\n', Qt::SkipEmptyParts).contains(window);
        },
        timeoutMs);
}

bool TolvaneProcess::click(const QRect &control)
{
    // Needs waitForMainWindow to have succeeded, as the window id and the menu bar height come
    // from it.
    if (m_window.isEmpty())
        return false;
    const QPoint centre = control.center();
    // Control rectangles are given in control-area coordinates, so the menu bar height is added to
    // y to reach the window's own coordinates.
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(centre.x()),
                    QString::number(centre.y() + m_menuBarHeight), QStringLiteral("click"), QStringLiteral("1")},
                   5000);
}

bool TolvaneProcess::key(const QString &window, const QString &keys)
{
    // Without a window manager nothing gives the window focus, and shortcuts only reach
    // the active window.
    if (!runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 5000))
        return false;
    // A key that closes the window leaves xdotool sending its release to a window that is
    // gone, which it reports as a failure; the key itself has arrived.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"), window, keys}, 5000);
    return true;
}

QImage TolvaneProcess::grabWindow()
{
    QByteArray png;
    // import writes the window as PNG to its standard output, which is decoded below.
    if (m_window.isEmpty()
        || !runTool(QStringLiteral("import"), {QStringLiteral("-window"), m_window, QStringLiteral("png:-")}, 10000,
                    &png))
        return QImage();
    return QImage::fromData(png, "PNG");
}

QImage TolvaneProcess::grab()
{
    const QImage shot = grabWindow();
    if (shot.isNull())
        return shot;
    // Crops away the menu bar, so image points match the control-area coordinates that click uses.
    return shot.copy(0, m_menuBarHeight, AreaWidth, AreaHeight);
}

QColor TolvaneProcess::colourAt(const QPoint &point)
{
    const QImage shot = grab();
    // Returns an invalid colour when no screenshot could be taken.
    return shot.isNull() ? QColor() : shot.pixelColor(point);
}

bool TolvaneProcess::waitForColour(const QPoint &point, const QColor &expected, int timeoutMs, QColor *seen)
{
    QColor last;
    const bool found = QTest::qWaitFor(
        [&] {
            last = colourAt(point);
            // Each try takes a new screenshot. QColor::rgb reports an opaque alpha, so only red,
            // green and blue are compared.
            return last.rgb() == expected.rgb();
        },
        timeoutMs);
    // The last colour seen lets a failing test report what it actually got.
    if (seen)
        *seen = last;
    return found;
}

qint64 TolvaneProcess::residentKiB() const
{
    return ::residentKiB(pid());
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    // Returns -1 when the status file has no VmRSS line, as well as when it cannot be opened.
    return -1;
}
