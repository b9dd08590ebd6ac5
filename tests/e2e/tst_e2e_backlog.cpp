#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <memory>

#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

#include "main_window/formMainWindow.h"
#include "support/FakeController.h"
#include "support/FakeRadio.h"
#include "support/TestEnv.h"
#include "support/TolvaneProcess.h"
#include "support/WindowFixture.h"

using formMainWindow::Window;

namespace {

constexpr qint64 KiB = 1024;

// 14200 kHz, at rest, Bi-Dir, tracking on: 100 kHz below the radio.
const QByteArray Reply14200 = QByteArray::fromHex("40410015AAE0008400000D");
// The same at 14199 kHz, which the radio is followed from just the same.
const QByteArray Reply14199 = QByteArray::fromHex("40410015AA7C008400000D");
// The set-frequency frames that follow the radio to 14300 and 14250 kHz, Bi-Dir.
const QByteArray To14300 = QByteArray::fromHex("40410015D1F0008031000D");
const QByteArray To14250 = QByteArray::fromHex("40410015BE68008031000D");

// What README promises the program holds: 4 KiB, and the frame that crossed it.
constexpr qint64 ProgramHolds = 4 * KiB + 11;
// With the system's share: its send buffer, the few KiB the program asks for, doubled by
// Linux, or the system's own minimum where that is more. A socket takes a write whole while
// two thirds of its buffer are free, so one hand-over of what the program held may come on
// top. Left to itself, the system holds megabytes.
constexpr qint64 MostWaiting = 12 * KiB;

// Each reply asks for a frame, so a burst asks for this many. Well below what the program
// reads and holds at once, so that every burst is decoded whole.
constexpr int RepliesPerBurst = 2000;
// Kept, this much of frames would have grown the program's memory well beyond the limit.
constexpr qint64 EnoughAskedFor = 1024 * KiB;
constexpr qint64 GrowthLimitKiB = 512;
// Below this a growth cannot be told from the noise of the memory reading.
constexpr qint64 NoiseKiB = 128;
constexpr qint64 FloodCapMs = 120000;

#ifdef Q_OS_LINUX
// What the system holds in one of the socket's queues: to read (SIOCINQ), or to send, sent
// but not acknowledged included (SIOCOUTQ).
qint64 systemQueued(QAbstractSocket *socket, unsigned long request)
{
    int bytes = 0;
    if (ioctl(int(socket->socketDescriptor()), request, &bytes) < 0)
        return -1;
    return bytes;
}
#endif

} // namespace

// The program only knows the radio's own port, so, as in tst_e2e_radio, the real window
// class runs in this process, with its own status timer, pointed at the fake radio's port
// through the test-only hook. Its resident memory is this process's.
class tst_E2eBacklog : public QObject, private PeersFixture
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(initPeers()); }
    void cleanup() { cleanupPeers(); }

    void controllerThatNeverReadsWhileTheRadioIsFollowed();
};

void tst_E2eBacklog::controllerThatNeverReadsWhileTheRadioIsFollowed()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the socket's send queue and the resident memory the way Linux gives them");
#else
    FakeRadio &radio = *m_radio;
    FakeController &controller = *m_controller;
    auto window = std::make_unique<Window>();
    QVERIFY(controller.waitForClient());
    QTRY_COMPARE_WITH_TIMEOUT(radio.connections(), 1, 5000);
    radio.send(FakeRadio::sliceStatus("14.300000"));
    QTRY_COMPARE_WITH_TIMEOUT(window->RadioFreq, qint64(14300), 5000);
    controller.send(Reply14200);
    QTRY_VERIFY_WITH_TIMEOUT(controller.received().contains(To14300), 5000);

    controller.setReading(false);
    auto *socket = window->AntennaSocket1();
    const auto inProgram = [&] { return socket->bytesToWrite(); };
    const auto waiting = [&] { return inProgram() + systemQueued(socket, SIOCOUTQ); };

    // Bursts alternate between the two frequencies, so that the one shown tells that the
    // last burst has come in.
    QByteArray bursts[2];
    for (int i = 0; i < RepliesPerBurst; ++i) {
        bursts[0] += Reply14199;
        bursts[1] += Reply14200;
    }
    qint64 replies = 0;
    qint64 mostWaiting = 0;
    qint64 mostInProgram = 0;
    // The flood goes as fast as the program decodes it, however slow the machine: a burst
    // waits for the one before it, so that every reply counted has asked for its frame.
    const auto sendBurst = [&] {
        const qint64 shown = replies / RepliesPerBurst % 2 == 0 ? 14199 : 14200;
        controller.send(bursts[shown - 14199]);
        const auto decoded = [&] {
            return window->Frequency == shown && systemQueued(socket, SIOCINQ) == 0
                   && socket->bytesAvailable() == 0 && window->Antennabuffer.pending().isEmpty();
        };
        if (!QTest::qWaitFor(decoded, 30000))
            return false;
        replies += RepliesPerBurst;
        mostWaiting = std::max(mostWaiting, waiting());
        mostInProgram = std::max(mostInProgram, inProgram());
        return true;
    };

    // Warmed up once the system takes nothing more and the program holds unsent bytes, and
    // some bursts later, once the program's memory has settled.
    while (inProgram() < KiB) {
        QVERIFY2(replies < 1000000, "the program never held unsent bytes");
        QVERIFY(sendBurst());
    }
    for (int i = 0; i < 10; ++i)
        QVERIFY(sendBurst());

    const qint64 pid = QCoreApplication::applicationPid();
    const qint64 before = residentKiB(pid);
    QVERIFY(before > 0);
    const qint64 repliesBefore = replies;
    qint64 peak = before;
    QElapsedTimer flooding;
    flooding.start();
    while ((replies - repliesBefore) * To14300.size() < EnoughAskedFor && flooding.elapsed() < FloodCapMs) {
        QVERIFY(sendBurst());
        peak = std::max(peak, residentKiB(pid));
    }
    const qint64 askedFor = (replies - repliesBefore) * To14300.size();

    qInfo("%lld replies in %lld ms, each asking for an 11-byte frame", replies - repliesBefore,
          flooding.elapsed());
    qInfo("resident memory: %lld KiB before, %lld KiB at the peak; at most %lld bytes waiting, %lld of them in "
          "the program",
          before, peak, mostWaiting, mostInProgram);
    QCOMPARE(window->RadioFreq, qint64(14300));
    QVERIFY2(mostInProgram <= ProgramHolds, qPrintable(QStringLiteral("%1 bytes unsent").arg(mostInProgram)));
    QVERIFY2(mostWaiting <= MostWaiting, qPrintable(QStringLiteral("%1 bytes waiting").arg(mostWaiting)));
    // The sanitizer keeps freed memory in quarantine, so only a plain build can tell. A
    // machine too slow to ask for enough in the time given is held to what it asked for.
    const qint64 growthLimit = std::min(GrowthLimitKiB, askedFor / KiB / 2);
    if (Sanitized)
        qInfo("sanitized build: the memory reading tells nothing");
    else if (growthLimit < NoiseKiB)
        qWarning("the flood asked for %lld bytes only: too few to show in memory", askedFor);
    else
        QVERIFY2(peak - before < growthLimit, qPrintable(QStringLiteral("grew by %1 KiB").arg(peak - before)));

    // Listening again, the controller takes what waited, and the link carries the next
    // retune: to a frequency that nothing before asked for.
    controller.setReading(true);
    QTRY_COMPARE_WITH_TIMEOUT(waiting(), qint64(0), 10000);
    radio.send(FakeRadio::sliceStatus("14.250000"));
    QTRY_COMPARE_WITH_TIMEOUT(window->RadioFreq, qint64(14250), 5000);
    controller.send(Reply14200);
    QTRY_VERIFY_WITH_TIMEOUT(controller.received().contains(To14250), 5000);
    QCOMPARE(m_messages->messages, QStringList());
#endif
}

QTEST_MAIN(tst_E2eBacklog)
#include "tst_e2e_backlog.moc"
