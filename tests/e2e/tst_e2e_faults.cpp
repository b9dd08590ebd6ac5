#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "support/FakeController.h"
#include "support/TestEnv.h"
#include "support/TolvaneProcess.h"

namespace {

const QColor Red(0xFF, 0x00, 0x00);
const QColor Green(0x00, 0xFF, 0x00);

const QByteArray Poll = QByteArray::fromHex("3F410D");

// Bytes 4 to 8 are 15 AA E0 00 84: 14200 kHz, at rest, Bi-Dir, tracking on.
const QByteArray Reply14200BiDirTracking = QByteArray::fromHex("40410015AAE0008400000D");
// Bytes 4 to 8 are 20 59 40 00 40: 21200 kHz, at rest, 180, tracking off.
const QByteArray Reply21200Turned180 = QByteArray::fromHex("404100205940004000000D");

// A peer that streams a repeating pattern at a steady rate, in small writes.
class Flood : public QObject
{
public:
    Flood(FakeController &controller, QByteArray pattern, qint64 bytesPerSecond)
        : m_controller(controller), m_pattern(std::move(pattern)), m_rate(bytesPerSecond)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &Flood::pour);
        m_clock.start();
        m_timer.start();
    }

    // Stops at the end of a whole pattern, so that a stream of replies ends with a whole one.
    void stop()
    {
        m_timer.stop();
        if (m_offset != 0)
            send(m_pattern.size() - m_offset);
    }
    qint64 sent() const { return m_sent; }

private:
    void pour() { send(m_clock.elapsed() * m_rate / 1000 - m_sent); }
    void send(qint64 count)
    {
        if (count <= 0)
            return;
        QByteArray chunk;
        chunk.reserve(count);
        while (chunk.size() < count) {
            const qsizetype take = std::min<qsizetype>(m_pattern.size() - m_offset, count - chunk.size());
            chunk.append(m_pattern.constData() + m_offset, take);
            m_offset = (m_offset + take) % m_pattern.size();
        }
        m_controller.send(chunk);
        m_sent += count;
    }

    FakeController &m_controller;
    QByteArray m_pattern;
    qint64 m_rate;
    qint64 m_sent = 0;
    qsizetype m_offset = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

// Every byte value but the carriage return that would end a reply.
QByteArray noCarriageReturn()
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        if (value != 0x0D)
            bytes.append(char(value));
    }
    return bytes;
}

} // namespace

class tst_E2eFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controllerGoesAwayAndComesBack();
    void floodOfBytesThenOfReplies();

private:

    std::unique_ptr<FakeController> m_controller;
    std::unique_ptr<TolvaneProcess> m_tolvane;
};

void tst_E2eFaults::init()
{
    const QString reason = TolvaneProcess::cannotRun();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_controller = std::make_unique<FakeController>();
    m_tolvane = std::make_unique<TolvaneProcess>();
}

void tst_E2eFaults::cleanup()
{
    if (m_tolvane) {
        const QString trouble = m_tolvane->trouble();
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    }
    m_tolvane.reset();
    m_controller.reset();
}

void tst_E2eFaults::controllerGoesAwayAndComesBack()
{
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    QElapsedTimer silence;
    silence.start();
    m_controller->send(Reply14200BiDirTracking);
    QVERIFY(waitForPoll(*m_controller));
    QColor seen;
    // Green from the tick that polled until 30 s later: a slow screenshot still finds it.
    QVERIFY2(m_tolvane->waitForColour(Panel::AntennaStatus, Green, 5000, &seen), qPrintable(seen.name()));

    // Switched off long enough for the lamp to call the link stale: more than 30 s after
    // the last bytes, and not before. A busy machine can only make red show later, so
    // whenever red is first seen, more than 30 s must have passed; watched from 25 s on.
    m_controller->close();
    QTest::qWait(std::max(0, int(25000 - silence.elapsed())));
    QVERIFY2(m_tolvane->waitForColour(Panel::AntennaStatus, Red, 20000, &seen), qPrintable(seen.name()));
    QVERIFY2(silence.elapsed() > 30000, qPrintable(QStringLiteral("red after %1 ms").arg(silence.elapsed())));
    QCOMPARE(m_controller->connections(), 1);

    // Back within two ticks of listening again, with room for a loaded machine.
    QElapsedTimer back;
    back.start();
    QVERIFY(m_controller->listenAgain());
    QVERIFY(m_controller->waitForClient(10000));
    QVERIFY2(back.elapsed() <= 3000 + 2000, qPrintable(QStringLiteral("reconnected after %1 ms").arg(back.elapsed())));
    QCOMPARE(m_controller->connections(), 2);

    QVERIFY(waitForPoll(*m_controller));
    m_controller->send(Reply14200BiDirTracking);
    QVERIFY(waitForPoll(*m_controller));
    QVERIFY2(m_tolvane->waitForColour(Panel::AntennaStatus, Green, 5000, &seen), qPrintable(seen.name()));
}

void tst_E2eFaults::floodOfBytesThenOfReplies()
{
    constexpr qint64 MiB = 1024 * 1024;
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    m_controller->send(Reply14200BiDirTracking);
    QVERIFY(waitForPoll(*m_controller));
    QVERIFY(waitForPoll(*m_controller));
    const qint64 before = m_tolvane->residentKiB();
    QVERIFY(before > 0);

    qint64 peak = before;
    const auto pourFor = [&](const QByteArray &pattern, int seconds, const std::function<void()> &midway) {
        Flood flood(*m_controller, pattern, MiB);
        for (int second = 0; second < seconds; ++second) {
            QTest::qWait(1000);
            peak = std::max(peak, m_tolvane->residentKiB());
            if (second == seconds / 2)
                midway();
        }
        flood.stop();
        return flood.sent();
    };

    // The operator presses "20" in the middle of the noise, and it goes out at once.
    const QByteArray to14200 = QByteArray::fromHex("40410015AAE0008031000D");
    qint64 answeredMs = -1;
    const auto pressTwenty = [&] {
        QElapsedTimer answer;
        answer.start();
        if (m_tolvane->click(Panel::bb20)
            && QTest::qWaitFor([&] { return m_controller->received().contains(to14200); }, 10000))
            answeredMs = answer.elapsed();
    };

    m_controller->clearReceived();
    const qint64 junk = pourFor(noCarriageReturn(), 10, pressTwenty);
    const qsizetype pollsDuringJunk = m_controller->received().count(Poll);
    m_controller->clearReceived();
    const qint64 replies = pourFor(Reply14200BiDirTracking, 10, [] {});
    const qsizetype pollsDuringReplies = m_controller->received().count(Poll);
    m_controller->send(Reply21200Turned180);

    qInfo("flooded %lld bytes without a carriage return, then %lld bytes of replies", junk, replies);
    QVERIFY2(junk >= 9 * MiB && replies >= 9 * MiB, "the flood did not reach its rate");

    // The program kept its event loop through both floods: ten seconds hold six or seven
    // ticks. A sanitized build on a machine with every core busy was seen to get only two
    // polls out during the replies, but a program that stopped polling sends none.
    qInfo("%lld polls during the bytes, %lld during the replies", qint64(pollsDuringJunk), qint64(pollsDuringReplies));
    QVERIFY2(pollsDuringJunk >= 1 && pollsDuringReplies >= 1 && pollsDuringJunk + pollsDuringReplies >= 4,
             qPrintable(QStringLiteral("%1 and %2 polls during the floods").arg(pollsDuringJunk).arg(pollsDuringReplies)));
    // "At once" on a quiet machine (tens of milliseconds); a few seconds of room for a busy one.
    qInfo("the press went out after %lld ms", answeredMs);
    QVERIFY2(answeredMs >= 0 && answeredMs < 5000,
             qPrintable(QStringLiteral("the press went out after %1 ms").arg(answeredMs)));
    QVERIFY(m_tolvane->isRunning());

    // The last reply was decoded: 21200 kHz lights "15", and 180 its button. A slow build
    // may still be working through what the flood left in the socket.
    QElapsedTimer caughtUp;
    caughtUp.start();
    QColor seen;
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bb15), Green, 20000, &seen), qPrintable(seen.name()));
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bb180), Green, 2000, &seen), qPrintable(seen.name()));
    qInfo("the last reply was shown %lld ms after the flood", caughtUp.elapsed());
    // The controller turned by itself, and nobody asked for a direction: only polls go out.
    QVERIFY(waitForPoll(*m_controller));
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().count(Poll) >= 2; }, 5000));
    QCOMPARE(withoutPolls(m_controller->received()).toHex(' '), QByteArray());

    const qint64 after = m_tolvane->residentKiB();
    peak = std::max(peak, after);
    qInfo("resident memory: %lld KiB before, %lld KiB at the peak, %lld KiB after", before, peak, after);
    // The sanitizer keeps freed memory in quarantine, so only a plain build can tell.
    if (!Sanitized)
        QVERIFY2(peak - before < 5 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(peak - before)));
}

QTEST_MAIN(tst_E2eFaults)
#include "tst_e2e_faults.moc"
