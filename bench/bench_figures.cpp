// The figures the README gives, measured on this machine under an X display:
//  - reply latency: the real window on a real TCP link to a loopback controller, from the
//    controller's write of a reply to the moment FreqLabel's text changes;
//  - drawing: decoding and drawing the most replies one run of the assembly takes;
//  - cold start: the real binary, started with a fresh home, to its window being mapped;
//  - resident memory after a minute of polling, and CPU while idle (polled, answering).
// Usage: bench_figures [--quick]   (--quick: fewer samples, shorter runs, for a try-out)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "main_window/formMainWindow.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

namespace {

// The controller's end of the link: answers every status poll with a reply, if asked to.
class Controller : public QObject
{
public:
    explicit Controller(bool answerPolls) : m_answerPolls(answerPolls)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                m_client = client;
                connect(client, &QTcpSocket::readyRead, this, [this, client] { onBytes(client); });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    bool hasClient() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    int polls() const { return m_polls; }

    void send(const QByteArray &bytes)
    {
        m_client->write(bytes);
        m_client->flush();
    }

private:
    void onBytes(QTcpSocket *client)
    {
        m_received += client->readAll();
        for (qsizetype at; (at = m_received.indexOf(QByteArray::fromHex("3F410D"))) >= 0;) {
            m_received.remove(0, at + 3);
            ++m_polls;
            if (m_answerPolls)
                client->write(reply(14200, 0x84));
        }
    }

public:
    // A status reply as the controller sends it: the frequency in 10-Hz units in bytes 4-6,
    // at rest, the status byte, two bytes not read and the frame end: 11 bytes.
    static QByteArray reply(qint64 kHz, quint8 status)
    {
        const quint32 tens = quint32(kHz * 100);
        QByteArray bytes = QByteArray::fromHex("3F4100");
        bytes += char(tens >> 16);
        bytes += char(tens >> 8);
        bytes += char(tens);
        bytes += char(0x00);
        bytes += char(status);
        bytes += QByteArray(2, '\0');
        bytes += '\r';
        return bytes;
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_received;
    int m_polls = 0;
    bool m_answerPolls;
};

// Sleeps in the event loop as the program does, rather than spinning, so that a reply is
// picked up the way it would be in a running program.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // so that the timeout is noticed when nothing else happens
    wake.start(50);
    QEventLoop loop;
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const qsizetype rank = qsizetype(std::ceil(p / 100 * double(values.size())));
    return values.at(qBound<qsizetype>(0, rank - 1, values.size() - 1));
}

void latency(int replies)
{
    Controller controller(false);
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    prefs()[PrefKeys::AntennaComType] = 0;
    prefs()[PrefKeys::AntennaIP] = QStringLiteral("127.0.0.1");
    prefs()[PrefKeys::AntennaPort] = QString::number(controller.port());
    prefs()[PrefKeys::AntennaSerialPort] = QString();
    prefs()[PrefKeys::AntennaSerialBaud] = QStringLiteral("9600");
    prefs()[PrefKeys::Radio] = QString(PrefKeys::RadioOff);

    QPointer<formMainWindow::Window> window = formMainWindow::formMainWindow();
    if (!waitFor([&] { return controller.hasClient(); }, 5000)) {
        std::printf("reply latency: the window did not connect\n");
        return;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 changedAt = -1;
    QObject::connect(window->FreqLabel(), &QLineEdit::textChanged, window, [&] { changedAt = clock.nsecsElapsed(); });

    QList<double> ms;
    int lost = 0;
    for (int i = 0; i < replies; ++i) {
        // Spaced unevenly, so that replies fall anywhere between the window's own timers.
        runFor(20 + int(QRandomGenerator::global()->bounded(20)));
        changedAt = -1;
        const qint64 sentAt = clock.nsecsElapsed();
        controller.send(Controller::reply(14200 + i % 2, 0x84));
        if (waitFor([&] { return changedAt >= 0; }, 1000))
            ms.append(double(changedAt - sentAt) / 1e6);
        else
            ++lost;
    }
    window->close();
    runFor(50);

    if (ms.isEmpty()) {
        std::printf("reply latency: no reply was shown\n");
        return;
    }
    std::printf("reply latency, last byte on loopback to FreqLabel showing it (%lld replies%s):\n"
                "  median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
                static_cast<long long>(ms.size()), lost ? ", some lost" : "", percentile(ms, 50),
                percentile(ms, 99), percentile(ms, 100));
}

// Decoding and drawing replies, as the assembly's run after a flood does with the most the
// buffer holds: the same reply over and over, so that the lit buttons stay lit.
void drawing(int runs)
{
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    prefs()[PrefKeys::AntennaComType] = 0;
    prefs()[PrefKeys::AntennaIP] = QString();
    prefs()[PrefKeys::Radio] = QString(PrefKeys::RadioOff);
    QPointer<formMainWindow::Window> window = formMainWindow::formMainWindow();
    window->show();
    runFor(100);

    const QString reply = QString::fromLatin1(Controller::reply(14200, 0x84).toHex());
    const qsizetype replies = protocol::ReplyBuffer::MaxHeldReplies;
    QList<double> ms;
    QElapsedTimer clock;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        for (qsizetype i = 0; i < replies; ++i)
            window->ProcessResponseAntenna(reply);
        ms.append(double(clock.nsecsElapsed()) / 1e6);
    }
    window->close();
    runFor(50);
    std::printf("decoding and drawing %lld replies, one flood's run: median %.2f ms (%.1f us a reply)\n",
                static_cast<long long>(replies), percentile(ms, 50), percentile(ms, 50) * 1000 / double(replies));
}

// Tells when a window of a given process is mapped, from the X server's own notice.
class MapWatch
{
public:
    MapWatch()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            m_pidAtom = atom->atom;
            free(atom);
        }
        m_ok = m_pidAtom != XCB_NONE;
    }
    ~MapWatch() { xcb_disconnect(m_connection); }
    bool ok() const { return m_ok; }

    // Blocks until a top-level window of the process is mapped; false on timeout.
    bool waitForMap(qint64 pid, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                free(event);
                if (mapped && pidOf(window) == pid)
                    return true;
            }
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return false;
    }

private:
    qint64 pidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<uint32_t *>(xcb_get_property_value(reply));
        free(reply);
        return pid;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_NONE;
    bool m_ok = false;
};

QProcessEnvironment environmentFor(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

void coldStart(int starts)
{
    MapWatch watch;
    if (!watch.ok()) {
        std::printf("cold start: no X display\n");
        return;
    }
    QList<double> ms;
    for (int i = 0; i < starts; ++i) {
        QTemporaryDir home;
        QProcess process;
        process.setProcessEnvironment(environmentFor(home.path()));
        process.setProgram(QStringLiteral(TOLVANE_BINARY));
        QElapsedTimer clock;
        clock.start();
        process.start();
        if (process.waitForStarted(5000) && watch.waitForMap(process.processId(), 10000))
            ms.append(double(clock.nsecsElapsed()) / 1e6);
        stop(process);
    }
    if (ms.isEmpty()) {
        std::printf("cold start: the window was never mapped\n");
        return;
    }
    std::printf("cold start, first start in a fresh home to the window mapped (%lld starts):\n"
                "  median %.0f ms, max %.0f ms\n",
                static_cast<long long>(ms.size()), percentile(ms, 50), percentile(ms, 100));
}

std::optional<qint64> cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The command name may hold blanks; the fields after its closing parenthesis do not.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();  // utime + stime
}

std::optional<qint64> residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return std::nullopt;
}

void memoryAndCpu(int seconds)
{
    Controller controller(true);
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/share/Tolvane"));
    QFile file(home.path() + QStringLiteral("/share/Tolvane/Tolvane.prefs"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral(R"({"AntennaComType": 0, "AntennaIP": "127.0.0.1", "AntennaPort": "%1",
                                   "AntennaSerialPort": "", "AntennaSerialBaud": "", "Radio": "0.0.0.0"})")
                   .arg(controller.port())
                   .toUtf8());
    file.close();

    QProcess process;
    process.setProcessEnvironment(environmentFor(home.path()));
    process.setProgram(QStringLiteral(TOLVANE_BINARY));
    process.start();
    if (!process.waitForStarted(5000) || !waitFor([&] { return controller.hasClient(); }, 10000)) {
        std::printf("memory and CPU: the program did not connect\n");
        stop(process);
        return;
    }
    const qint64 pid = process.processId();
    runFor(5000);
    const auto startKiB = residentKiB(pid);
    runFor(seconds * 1000 / 2 - 5000);
    const auto ticksHalf = cpuTicks(pid);
    runFor(seconds * 1000 / 2);
    const auto ticksEnd = cpuTicks(pid);
    const auto endKiB = residentKiB(pid);
    const int polls = controller.polls();
    stop(process);

    if (!startKiB || !endKiB || !ticksHalf || !ticksEnd) {
        std::printf("memory and CPU: the program ended early\n");
        return;
    }
    std::printf("resident memory after %d s of polling (%d polls answered): %.1f MiB (%.1f MiB 5 s after start)\n",
                seconds, polls, double(*endKiB) / 1024, double(*startKiB) / 1024);
    const double cpuMs = double(*ticksEnd - *ticksHalf) * 1000 / double(sysconf(_SC_CLK_TCK));
    std::printf("CPU while idle, polling, over the last %d s: %.0f ms (%.2f %%)\n", seconds / 2, cpuMs,
                cpuMs / (seconds / 2 * 1000.0) * 100);
}

} // namespace

int main(int argc, char **argv)
{
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--quick";

    // The window in this process reads and writes nothing of the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    drawing(quick ? 20 : 200);
    latency(quick ? 50 : 500);
    coldStart(quick ? 3 : 10);
    memoryAndCpu(quick ? 12 : 60);
    return 0;
}
