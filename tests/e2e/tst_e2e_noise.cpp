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
// 14200 kHz, at rest, Normal; and 180 asked for there.
const QByteArray Reply14200Normal = QByteArray::fromHex("40410015AAE0000000000D");
const QByteArray SetTo180At14200 = QByteArray::fromHex("40410015AAE0004000000D");
// 7243 kHz is 0B 0D 4C: a 0D among the data, the 11th byte behind six noise bytes.
const QByteArray Reply7243Normal = QByteArray::fromHex("4041000B0D4C000000000D");
const QByteArray SetTo180At7243 = QByteArray::fromHex("4041000B0D4C004000000D");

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
    void noiseBetweenRepliesLeavesThePendingRequestAsItWas_data();
    void noiseBetweenRepliesLeavesThePendingRequestAsItWas();
    void pendingRequestEndsWithAHangUp();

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

    // The first reply, with the stray byte in front, is dropped; the rest read right.
    // Nobody pressed anything, so nothing but polls goes out.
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

    // The press was carried out, so it licenses nothing more at the next connection, whose
    // first reply comes with a stray byte ahead of it.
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

void tst_E2eNoise::noiseBetweenRepliesLeavesThePendingRequestAsItWas_data()
{
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<QByteArray>("reply");    // at every poll
    QTest::addColumn<QByteArray>("request");  // 180 there
    // Once read as 55 kHz with the reply behind it, and as 0 kHz alone: the request then
    // went out with that frequency.
    QTest::newRow("a noise byte") << QByteArray::fromHex("7E") << Reply14200Normal << SetTo180At14200;
    QTest::newRow("a lone 0D") << QByteArray::fromHex("0D") << Reply14200Normal << SetTo180At14200;
    QTest::newRow("noise ending in 0D") << QByteArray::fromHex("7E7E7E0D") << Reply14200Normal << SetTo180At14200;
    // Once read as 82.899 MHz, moving, 180: the press counted as carried out.
    QTest::newRow("six noise bytes before 7.243")
        << QByteArray::fromHex("7E7E7E7E7E7E") << Reply7243Normal << SetTo180At7243;
}

// The controller reports Normal at every poll, and 180 has been pressed: the request goes
// out with every poll, always with the reported frequency, whatever the line carries.
void tst_E2eNoise::noiseBetweenRepliesLeavesThePendingRequestAsItWas()
{
    QFETCH(QByteArray, noise);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, request);
    m_controller->answerPollsWith(reply);
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    QColor seen;
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bbNormal), Green, 10000, &seen), qPrintable(seen.name()));
    QVERIFY(m_tolvane->click(Panel::bb180));
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().contains(request); }, 5000));

    m_controller->clearReceived();
    for (int i = 0; i < 3; ++i) {
        // Right behind the answer to a poll, so between two replies.
        QVERIFY(waitForPolls(1));
        m_controller->send(noise);
    }
    QVERIFY(waitForPolls(2));
    const QByteArray sent = withoutPolls(m_controller->received());
    QVERIFY2(sent.count(request) >= 4, sent.toHex(' ').constData());
    QCOMPARE(QByteArray(sent).replace(request, QByteArray()).toHex(' '), QByteArray());
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bbNormal), Green, 5000, &seen), qPrintable(seen.name()));
}

// 180 pressed at 7.150, Bi-Dir, and the controller hangs up before reporting it: the next
// connection was asked for nothing, and is sent nothing but polls.
void tst_E2eNoise::pendingRequestEndsWithAHangUp()
{
    m_controller->answerPollsWith(Reply7150BiDirTracking);
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    QColor seen;
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bbBiDir), Green, 10000, &seen), qPrintable(seen.name()));
    QVERIFY(m_tolvane->click(Panel::bb180));
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().count(SetTo180At7150) >= 2; }, 5000));

    // With noise ahead of the next connection's first reply, as a line that drops often has.
    m_controller->greetWith(QByteArray::fromHex("7E"));
    // Everything the new connection carries, from its first byte.
    connect(m_controller.get(), &FakeController::clientConnected, this, [this] { m_controller->clearReceived(); });
    m_controller->hangUp();
    QVERIFY(QTest::qWaitFor([&] { return m_controller->connections() == 2; }, 10000));
    QVERIFY(waitForPolls(4));
    QCOMPARE(withoutPolls(m_controller->received()).toHex(' '), QByteArray());
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bbBiDir), Green, 5000, &seen), qPrintable(seen.name()));

    // A press on the new connection is asked for again until reported, as always.
    QVERIFY(m_tolvane->click(Panel::bb180));
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().count(SetTo180At7150) >= 2; }, 5000));
}

QTEST_MAIN(tst_E2eNoise)
#include "tst_e2e_noise.moc"
