#include <QTest>

#include <memory>

#include "support/FakeController.h"
#include "support/TolvaneProcess.h"

namespace {

const QColor Red(0xFF, 0x00, 0x00);
const QColor Green(0x00, 0xFF, 0x00);

const QByteArray Poll = QByteArray::fromHex("3F410D");

// Bytes 4 to 8 are 15 AA E0 00 84: 14200 kHz, at rest, Bi-Dir, tracking on.
const QByteArray Reply14200BiDirTracking = QByteArray::fromHex("40410015AAE0008400000D");

} // namespace

class tst_E2eController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pollsEveryPeriod();
    void replyTurnsTheLinkLampGreenAtTheNextTick();

private:
    // The program started against the fake controller, its window found and its link up.
    bool startConnected();
    bool waitForPoll(int timeoutMs = 4000);

    std::unique_ptr<FakeController> m_controller;
    std::unique_ptr<TolvaneProcess> m_tolvane;
};

void tst_E2eController::init()
{
    const QString reason = TolvaneProcess::cannotRun();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_controller = std::make_unique<FakeController>();
    m_tolvane = std::make_unique<TolvaneProcess>();
}

void tst_E2eController::cleanup()
{
    m_tolvane.reset();
    m_controller.reset();
}

bool tst_E2eController::startConnected()
{
    return m_controller->listen() && m_tolvane->writePrefs(prefsForController(m_controller->port()))
           && m_tolvane->start() && m_tolvane->waitForMainWindow() && m_controller->waitForClient(10000);
}

bool tst_E2eController::waitForPoll(int timeoutMs)
{
    m_controller->clearReceived();
    return QTest::qWaitFor([&] { return m_controller->received().contains(Poll); }, timeoutMs);
}

void tst_E2eController::pollsEveryPeriod()
{
    QVERIFY(startConnected());
    m_controller->clearReceived();
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().count(Poll) >= 4; }, 8000));

    // Nothing but polls while no one presses anything, and no direction request pending.
    const QByteArray received = m_controller->received();
    QCOMPARE(received, Poll.repeated(received.size() / Poll.size()));
    const QList<qint64> starts = m_controller->arrivalTimesOf('\x3F');
    for (qsizetype i = 1; i < starts.size(); ++i) {
        const qint64 gap = starts.at(i) - starts.at(i - 1);
        QVERIFY2(gap >= 1300 && gap <= 1700, qPrintable(QStringLiteral("polls %1 ms apart").arg(gap)));
    }
}

void tst_E2eController::replyTurnsTheLinkLampGreenAtTheNextTick()
{
    QVERIFY(startConnected());
    QVERIFY(waitForPoll());
    QColor seen;
    QVERIFY2(m_tolvane->waitForColour(Panel::AntennaStatus, Red, 1000, &seen), qPrintable(seen.name()));

    // Right after a tick, so that the next one is well over a second away.
    m_controller->send(Reply14200BiDirTracking);
    QTest::qWait(200);
    QCOMPARE(m_tolvane->colourAt(Panel::AntennaStatus).name(), Red.name());

    QVERIFY(waitForPoll());
    QVERIFY2(m_tolvane->waitForColour(Panel::AntennaStatus, Green, 1000, &seen), qPrintable(seen.name()));
}

QTEST_MAIN(tst_E2eController)
#include "tst_e2e_controller.moc"
