#include <QTest>

#include <memory>

#include "main_window/formMainWindow.h"
#include "support/FakeController.h"
#include "support/FakeRadio.h"
#include "support/TolvaneProcess.h"
#include "support/TestEnv.h"
#include "support/WindowFixture.h"

using formMainWindow::Window;

// The program knows only the radio's own port, 4992, and tests listen only on ports they
// pick themselves. So this case runs the real window class in this process, with its own
// status timer, pointed at the fake radio's port through the test-only hook.
class tst_E2eRadio : public QObject, private PeersFixture
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(initPeers()); }
    void cleanup() { cleanupPeers(); }

    void radioDropsAndComesBack();
    void noiseWhileFollowingTheRadioSendsNothing();
    void slowReplyWithACarriageReturnInsideIsFollowedFrom_data();
    void slowReplyWithACarriageReturnInsideIsFollowedFrom();
};

void tst_E2eRadio::radioDropsAndComesBack()
{
    FakeRadio &radio = *m_radio;
    FakeController &controller = *m_controller;
    auto window = std::make_unique<Window>();
    QVERIFY(controller.waitForClient());

    const QByteArray subscribe("c1|sub slice all\n");
    QTRY_COMPARE_WITH_TIMEOUT(radio.connections(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(radio.receivedPerConnection().value(0), subscribe, 2000);

    // Dropped, the link is back within a tick or two, with a fresh subscription.
    radio.dropClients();
    QTRY_COMPARE_WITH_TIMEOUT(radio.connections(), 2, 3000 + 300);
    QTRY_COMPARE_WITH_TIMEOUT(radio.receivedPerConnection().value(1), subscribe, 2000);
    QCOMPARE(radio.receivedPerConnection().value(0), subscribe);

    // The new link carries the radio's frequency: a controller 25 kHz away is retuned.
    radio.send(FakeRadio::sliceStatus("14.225000"));
    QTRY_COMPARE_WITH_TIMEOUT(window->RadioFreq, 14225, 2000);
    controller.clearReceived();
    // 14200 kHz, at rest, Bi-Dir, tracking on.
    controller.send(QByteArray::fromHex("40410015AAE0008400000D"));
    const QByteArray to14225 = QByteArray::fromHex("40410015B4A4008031000D");
    QTRY_VERIFY_WITH_TIMEOUT(controller.received().contains(to14225), 2000);
}

// The radio and the antenna both at 7.150, the antenna Bi-Dir. A noise byte once made the
// next reply read 27 kHz, Normal, and the retune to the radio then switched the antenna to
// Normal: without a press, at any time the radio is followed.
void tst_E2eRadio::noiseWhileFollowingTheRadioSendsNothing()
{
    FakeRadio &radio = *m_radio;
    FakeController &controller = *m_controller;
    // 7150 kHz, at rest, Bi-Dir, tracking on.
    controller.answerPollsWith(QByteArray::fromHex("4041000AE8F8008400000D"));

    auto window = std::make_unique<Window>();
    QVERIFY(controller.waitForClient());
    QTRY_COMPARE_WITH_TIMEOUT(radio.connections(), 1, 5000);
    radio.send(FakeRadio::sliceStatus("7.150000"));
    QTRY_COMPARE_WITH_TIMEOUT(window->RadioFreq, 7150, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->Direction, QStringLiteral("BID"), 5000);

    controller.clearReceived();
    const QByteArray poll = QByteArray::fromHex("3F410D");
    for (qsizetype polls = 1; polls <= 3; ++polls) {
        // Right behind the answer to a poll, so between two replies. A tick every 1.5 s,
        // and room for a loaded machine.
        QVERIFY(QTest::qWaitFor([&] { return controller.received().count(poll) >= polls; }, 1500 + 5000));
        controller.send(QByteArray::fromHex("7E"));
    }
    QVERIFY(QTest::qWaitFor([&] { return controller.received().count(poll) >= 5; }, 2 * 1500 + 5000));
    QCOMPARE(withoutPolls(controller.received()).toHex(' '), QByteArray());
    QCOMPARE(window->Direction, QStringLiteral("BID"));
}

void tst_E2eRadio::slowReplyWithACarriageReturnInsideIsFollowedFrom_data()
{
    QTest::addColumn<QByteArray>("radioMHz");
    QTest::addColumn<qint64>("radioKHz");
    QTest::addColumn<QByteArray>("retune");
    // 7150 kHz is 0A E8 F8, and the direction byte stays Bi-Dir's 80.
    QTest::newRow("radio 93 kHz away") << QByteArray("7.150000") << qint64(7150)
                                       << QByteArray::fromHex("4041000AE8F8008031000D");
    QTest::newRow("radio on the antenna") << QByteArray("7.243000") << qint64(7243) << QByteArray();
}

// A controller on a 600-baud line answers a byte every 17 ms, so the 0D inside 7243 kHz
// (0B 0D 4C) comes well apart from the rest. Cut there, no reply is read and the radio is
// not followed; misread, the retune would carry another frequency or turn the antenna.
void tst_E2eRadio::slowReplyWithACarriageReturnInsideIsFollowedFrom()
{
    QFETCH(QByteArray, radioMHz);
    QFETCH(qint64, radioKHz);
    QFETCH(QByteArray, retune);
    FakeRadio &radio = *m_radio;
    FakeController &controller = *m_controller;
    // 7243 kHz, at rest, Bi-Dir, tracking on.
    controller.answerPollsWith(QByteArray::fromHex("4041000B0D4C008400000D"), 17);

    auto window = std::make_unique<Window>();
    QVERIFY(controller.waitForClient());
    QTRY_COMPARE_WITH_TIMEOUT(radio.connections(), 1, 5000);
    radio.send(FakeRadio::sliceStatus(radioMHz));
    QTRY_COMPARE_WITH_TIMEOUT(window->RadioFreq, radioKHz, 5000);

    // Three replies answered in full between the first poll and the fourth, a tick every
    // 1.5 s, with room for a loaded machine.
    controller.clearReceived();
    const qint64 decodedBefore = window->repliesDecoded();
    const QByteArray poll = QByteArray::fromHex("3F410D");
    QVERIFY(QTest::qWaitFor([&] { return controller.received().count(poll) >= 4; }, 4 * 1500 + 5000));
    QVERIFY2(window->repliesDecoded() - decodedBefore >= 3,
             qPrintable(QStringLiteral("%1 replies read").arg(window->repliesDecoded() - decodedBefore)));
    QCOMPARE(window->Frequency, 7243);
    QCOMPARE(window->Direction, QStringLiteral("BID"));

    // The controller stays where it is, so each reply may retune it again, but always to the
    // radio and in Bi-Dir.
    const QByteArray sent = withoutPolls(controller.received());
    if (retune.isEmpty()) {
        QCOMPARE(sent.toHex(' '), QByteArray());
    } else {
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.toHex(' '), retune.repeated(sent.size() / retune.size()).toHex(' '));
    }
}

QTEST_MAIN(tst_E2eRadio)
#include "tst_e2e_radio.moc"
