#include <QCoreApplication>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "main_window/formMainWindow.h"
#include "support/FakeController.h"
#include "support/FakeRadio.h"
#include "support/TestEnv.h"
#include "support/TolvaneProcess.h"
#include "support/WindowFixture.h"

using formMainWindow::Window;

namespace {

// 14200 kHz, at rest, Bi-Dir, tracking on: 100 kHz below the radio.
const QByteArray Reply14200 = QByteArray::fromHex("40410015AAE0008400000D");
// The set-frequency frames that follow the radio to 14300 and 14250 kHz, Bi-Dir.
const QByteArray To14300 = QByteArray::fromHex("40410015D1F0008031000D");
const QByteArray To14250 = QByteArray::fromHex("40410015BE68008031000D");

constexpr int RepliesPerBurst = 100;
// Longer than the assembly delay, so that every burst is decoded.
constexpr int BurstGapMs = 25;

} // namespace

// The program only knows the radio's own port, so, as in tst_e2e_radio, the real window
// class runs in this process, with its own status timer, pointed at the fake radio's port
// through the test-only hook. Its resident memory is this process's.
class tst_E2eBacklog : public QObject
{
    Q_OBJECT

private slots:
    void controllerThatNeverReadsWhileTheRadioIsFollowed();
};

void tst_E2eBacklog::controllerThatNeverReadsWhileTheRadioIsFollowed()
{
    constexpr qint64 MiB = 1024 * 1024;
    TempHome home;
    MessageRecorder messages;
    FakeRadio radio;
    QVERIFY(radio.isListening());
    FakeController controller;
    QVERIFY(controller.listen());

    initialisePrefsForPeers(controller, radio);
    const auto restorePort = qScopeGuard([] { Window::setRadioPortForTesting(4992); });

    auto window = std::make_unique<Window>();
    QVERIFY(controller.waitForClient());
    QTRY_COMPARE_WITH_TIMEOUT(radio.connections(), 1, 5000);
    radio.send(FakeRadio::sliceStatus("14.300000"));
    QTRY_COMPARE_WITH_TIMEOUT(window->RadioFreq, qint64(14300), 5000);
    controller.send(Reply14200);
    QTRY_VERIFY_WITH_TIMEOUT(controller.received().contains(To14300), 5000);

    // The controller stops reading. Loopback lets the kernel hold megabytes for a sender
    // before it refuses more; a small send buffer brings that moment within seconds.
    controller.setReading(false);
    auto *socket = window->AntennaSocket1();
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);

    QByteArray burst;
    for (int i = 0; i < RepliesPerBurst; ++i)
        burst += Reply14200;
    qint64 replies = 0;
    QTimer flood;
    flood.setTimerType(Qt::PreciseTimer);
    flood.setInterval(BurstGapMs);
    connect(&flood, &QTimer::timeout, this, [&] {
        controller.send(burst);
        replies += RepliesPerBurst;
    });
    flood.start();

    // Warmed up once the kernel takes nothing more and the program holds unsent bytes,
    // and a few seconds later, once the program's memory has settled.
    QVERIFY(QTest::qWaitFor([&] { return socket->bytesToWrite() >= 1024; }, 30000));
    QTest::qWait(3000);
    const qint64 pid = QCoreApplication::applicationPid();
    const qint64 before = residentKiB(pid);
    QVERIFY(before > 0);
    const qint64 repliesBefore = replies;
    qint64 peak = before;
    qint64 mostUnsent = 0;
    for (int second = 0; second < 60; ++second) {
        QTest::qWait(1000);
        peak = std::max(peak, residentKiB(pid));
        mostUnsent = std::max(mostUnsent, socket->bytesToWrite());
    }
    flood.stop();
    const qint64 flooded = replies - repliesBefore;

    qInfo("%lld replies in the minute, each asking for an 11-byte frame", flooded);
    qInfo("resident memory: %lld KiB before, %lld KiB at the peak; at most %lld bytes unsent", before, peak,
          mostUnsent);
    QCOMPARE(window->RadioFreq, qint64(14300));
    // A few KiB, however long the flood lasts.
    QVERIFY2(mostUnsent <= 8 * 1024, qPrintable(QStringLiteral("%1 bytes unsent").arg(mostUnsent)));
    // The sanitizer keeps freed memory in quarantine, so only a plain build can tell. Kept,
    // the frames would have grown it by more than the limit, with room to spare.
    if (!Sanitized) {
        QVERIFY2(flooded * To14300.size() >= 3 * MiB / 2, "the flood was too slow to show a backlog");
        QVERIFY2(peak - before < 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(peak - before)));
    }

    // Listening again, the controller takes what waited, and the link carries the next
    // retune: to a frequency that nothing before asked for.
    controller.setReading(true);
    QTRY_COMPARE_WITH_TIMEOUT(socket->bytesToWrite(), qint64(0), 10000);
    radio.send(FakeRadio::sliceStatus("14.250000"));
    QTRY_COMPARE_WITH_TIMEOUT(window->RadioFreq, qint64(14250), 5000);
    controller.send(Reply14200);
    QTRY_VERIFY_WITH_TIMEOUT(controller.received().contains(To14250), 5000);
    QCOMPARE(messages.messages, QStringList());
}

QTEST_MAIN(tst_E2eBacklog)
#include "tst_e2e_backlog.moc"
