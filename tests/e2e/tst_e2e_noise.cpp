#include <QTest>

#include <memory>

#include "support/FakeController.h"
#include "support/TolvaneProcess.h"

namespace {

const QColor Green(0x00, 0xFF, 0x00);

const QByteArray Poll = QByteArray::fromHex("3F410D");

// Bytes 4 to 8 are 0A E8 F8 00 84: 7150 kHz, at rest, Bi-Dir, tracking on.
const QByteArray Reply7150BiDirTracking = QByteArray::fromHex("4041000AE8F8008400000D");
// The same, turned to 180.
const QByteArray Reply7150Turned180 = QByteArray::fromHex("4041000AE8F8004000000D");
// The set-direction frame for 180 at 7150 kHz: the reply's own layout, command byte 00.
const QByteArray SetTo180At7150 = QByteArray::fromHex("4041000AE8F8004000000D");

} // namespace

// A controller whose line carries noise: the antenna must never be told to do what no
// operator asked for.
class tst_E2eNoise : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void strayByteAtConnectionSendsNothing();
    void replyCutByALostConnectionSendsNothing();

private:
    // Waits until the controller has answered this many more polls.
    bool waitForPolls(qsizetype count);

    std::unique_ptr<FakeController> m_controller;
    std::unique_ptr<TolvaneProcess> m_tolvane;
};

void tst_E2eNoise::init()
{
    const QString reason = TolvaneProcess::cannotRun();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_controller = std::make_unique<FakeController>();
    m_tolvane = std::make_unique<TolvaneProcess>();
}

void tst_E2eNoise::cleanup()
{
    if (m_tolvane) {
        const QString trouble = m_tolvane->trouble();
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    }
    m_tolvane.reset();
    m_controller.reset();
}

bool tst_E2eNoise::waitForPolls(qsizetype count)
{
    const qsizetype target = m_controller->received().count(Poll) + count;
    // A tick every 1.5 s, and room for a loaded machine.
    return QTest::qWaitFor([&] { return m_controller->received().count(Poll) >= target; },
                           int(count) * 1500 + 5000);
}

void tst_E2eNoise::strayByteAtConnectionSendsNothing()
{
    m_controller->greetWith(QByteArray::fromHex("7E"));
    m_controller->answerPollsWith(Reply7150BiDirTracking);
    QVERIFY(startConnected(*m_controller, *m_tolvane));

    // The first reply reads as another direction with the stray byte in front; the rest
    // read right. Nobody pressed anything, so nothing but polls goes out.
    QVERIFY(waitForPolls(5));
    QCOMPARE(withoutPolls(m_controller->received()).toHex(' '), QByteArray());
    QColor seen;
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bbBiDir), Green, 5000, &seen), qPrintable(seen.name()));

    // A press is the operator's request: asked again with every poll until reported.
    m_controller->clearReceived();
    QVERIFY(m_tolvane->click(Panel::bb180));
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().contains(SetTo180At7150); }, 5000));
    QVERIFY(waitForPolls(2));
    QVERIFY2(m_controller->received().count(Poll + SetTo180At7150) >= 2, m_controller->received().toHex(' ').constData());

    m_controller->answerPollsWith(Reply7150Turned180);
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bb180), Green, 5000, &seen), qPrintable(seen.name()));
    QVERIFY(waitForPolls(1));
    m_controller->clearReceived();
    QVERIFY(waitForPolls(2));
    QCOMPARE(withoutPolls(m_controller->received()).toHex(' '), QByteArray());

    // The press was carried out, so it licenses nothing more: a stray byte ahead of the
    // first reply of the next connection (read as 27 kHz, Normal) is shown, not corrected.
    m_controller->greetWith(QByteArray::fromHex("7E"));
    m_controller->hangUp();
    QVERIFY(QTest::qWaitFor([&] { return m_controller->connections() == 2; }, 10000));
    QVERIFY(waitForPolls(4));
    QCOMPARE(withoutPolls(m_controller->received()).toHex(' '), QByteArray());
}

void tst_E2eNoise::replyCutByALostConnectionSendsNothing()
{
    m_controller->answerPollsWith(Reply7150BiDirTracking);
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    QVERIFY(waitForPolls(2));

    // Five bytes of a reply, and the connection is gone.
    m_controller->answerPollsWith(QByteArray());
    QVERIFY(waitForPolls(1));
    m_controller->send(Reply7150BiDirTracking.left(5));
    m_controller->hangUp();
    m_controller->answerPollsWith(Reply7150BiDirTracking);
    QVERIFY(QTest::qWaitFor([&] { return m_controller->connections() == 2; }, 10000));

    QVERIFY(waitForPolls(5));
    QCOMPARE(withoutPolls(m_controller->received()).toHex(' '), QByteArray());
    QColor seen;
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bbBiDir), Green, 5000, &seen), qPrintable(seen.name()));
}

QTEST_MAIN(tst_E2eNoise)
#include "tst_e2e_noise.moc"
