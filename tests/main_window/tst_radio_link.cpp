#include <QtTest>

#include <memory>

#include "main_window/formMainWindow.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/FakeRadio.h"
#include "support/WindowFixture.h"

using formMainWindow::Window;

namespace {

constexpr int Timeout = 5000;
const QByteArray Subscribe = "c1|sub slice all\n";
// Written by the test on the program's own radio socket, so that everything the program
// wrote before it has arrived once the marker has.
const QByteArray Marker = "<end>";

QByteArray hex(const char *spaced) { return QByteArray::fromHex(spaced); }

} // namespace

class tst_RadioLink : public QObject, private WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void subscribesOncePerConnectionAndAgainAfterReconnect();
    void radioOffNeverConnects_data();
    void radioOffNeverConnects();
    void switchingOffLeavesAnOpenLinkButStopsReconnecting();
    void dropKeepsFrequencyAndReconnectsAtALaterTick();
    void statusLineCutByAReadIsFollowedWhenItsRestArrives();
    void newAddressWaitsForTheLinkToEnd();
    void closingTheWindowHangsUp();
    void antennaFollowsTheRadio_data();
    void antennaFollowsTheRadio();

private:
    // The window, its status tick driven by the test, with the radio link pointed at
    // `radioAddress` on the fake radio's port.
    Window *open(const QString &radioAddress);
    // Ticks until the radio link is up, as the status timer would.
    bool connectRadio();
    // Every byte the fake has had from us on its latest connection.
    QByteArray receivedByRadio();

    std::unique_ptr<FakeRadio> m_radio;
};

void tst_RadioLink::init()
{
    initFixture();
    m_radio = std::make_unique<FakeRadio>();
    QVERIFY(m_radio->isListening());
    Window::setRadioPortForTesting(m_radio->port());
}

void tst_RadioLink::cleanup()
{
    const QStringList messages = m_messages->messages;
    cleanupFixture();
    m_radio.reset();
    Window::setRadioPortForTesting(4992);
    // No case here shows a message: the recorder answers any, and must not let one pass unseen.
    QCOMPARE(messages, QStringList());
}

Window *tst_RadioLink::open(const QString &radioAddress)
{
    prefs()[PrefKeys::Radio] = radioAddress;
    return openWindow();
}

bool tst_RadioLink::connectRadio()
{
    return QTest::qWaitFor([&] {
        if (m_window->Radio()->state() == QAbstractSocket::UnconnectedState)
            tick();
        return m_window->Radio()->state() == QAbstractSocket::ConnectedState
               && m_radio->connectedClients() == 1;
    }, Timeout);
}

QByteArray tst_RadioLink::receivedByRadio()
{
    const QByteArray marker = Marker + "\n";
    m_window->Radio()->write(marker);
    const auto latest = [&] { return m_radio->receivedPerConnection().value(m_radio->connections() - 1); };
    if (!QTest::qWaitFor([&] { return latest().endsWith(marker); }, Timeout))
        return "marker never arrived";
    return latest().chopped(marker.size());
}

void tst_RadioLink::subscribesOncePerConnectionAndAgainAfterReconnect()
{
    Window *w = open(QStringLiteral("127.0.0.1"));
    QCOMPARE(w->Radio()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(connectRadio());
    QCOMPARE(w->CmdNbr, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_radio->lines().size(), 1, Timeout);

    // Ticks while connected neither reconnect nor subscribe again.
    for (int i = 0; i < 3; ++i) {
        tick();
        QCOMPARE(w->Radio()->state(), QAbstractSocket::ConnectedState);
    }
    QCOMPARE(receivedByRadio(), Subscribe);

    // The radio goes away and comes back; a later tick finds it again.
    m_radio->stop();
    QTRY_COMPARE_WITH_TIMEOUT(w->Radio()->state(), QAbstractSocket::UnconnectedState, Timeout);
    tick();
    QTRY_COMPARE_WITH_TIMEOUT(w->Radio()->state(), QAbstractSocket::UnconnectedState, Timeout);
    QVERIFY(m_radio->listenAgain());
    w->CmdNbr = 5;
    QVERIFY(connectRadio());
    QCOMPARE(m_radio->connections(), 2);
    QCOMPARE(w->CmdNbr, 1);
    QCOMPARE(receivedByRadio(), Subscribe);
    QCOMPARE(m_radio->receivedPerConnection().first(), Subscribe + Marker + "\n");
}

void tst_RadioLink::radioOffNeverConnects_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("as stored by default") << QString(PrefKeys::RadioOff);
    QTest::newRow("blank before") << " 0.0.0.0";
    QTest::newRow("blank after") << "0.0.0.0 ";
    QTest::newRow("pasted with its line end") << "0.0.0.0\n";
    QTest::newRow("tab before, CRLF after") << "\t0.0.0.0\r\n";
}

void tst_RadioLink::radioOffNeverConnects()
{
    QFETCH(QString, address);

    // A radio answers here on the port the program would use, and tells its frequency to
    // whoever subscribes: any connection would retune the antenna away from 14200 kHz.
    connect(m_radio.get(), &FakeRadio::lineReceived, this, [this] { m_radio->send(FakeRadio::sliceStatus("14.225000")); });
    prefs()[PrefKeys::Radio] = address;
    Window *w = openOverTcp();
    QVERIFY(w);
    for (int i = 0; i < 3; ++i) {
        tick();
        // Given the time a connection would take to come up and be told the frequency.
        QVERIFY(QTest::qWaitFor([&] {
            return w->Radio()->state() == QAbstractSocket::UnconnectedState || w->RadioFreq != 0;
        }, Timeout));
    }
    sentSoFar();  // the ticks' polls, out of the way
    QCOMPARE(sentDuring([&] { QVERIFY(report(hex("3F 41 00 15 AA E0 00 00 00 00 0D"))); }).toHex(' '), QByteArray());
    QCOMPARE(m_radio->connections(), 0);
    QCOMPARE(w->Radio()->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(w->RadioFreq, 0);
    // The store keeps the address as it was typed.
    QCOMPARE(prefs()[PrefKeys::Radio].text(), address);
}

void tst_RadioLink::switchingOffLeavesAnOpenLinkButStopsReconnecting()
{
    Window *w = open(QStringLiteral("127.0.0.1"));
    QVERIFY(connectRadio());
    m_radio->send(FakeRadio::sliceStatus("14.225000"));
    QTRY_COMPARE_WITH_TIMEOUT(w->RadioFreq, 14225, Timeout);

    prefs()[PrefKeys::Radio] = QString(PrefKeys::RadioOff);
    tick();
    QCOMPARE(w->Radio()->state(), QAbstractSocket::ConnectedState);
    m_radio->send(FakeRadio::sliceStatus("7.150000"));
    QTRY_COMPARE_WITH_TIMEOUT(w->RadioFreq, 7150, Timeout);

    m_radio->dropClients();
    QTRY_COMPARE_WITH_TIMEOUT(w->Radio()->state(), QAbstractSocket::UnconnectedState, Timeout);
    for (int i = 0; i < 3; ++i) {
        tick();
        QCOMPARE(w->Radio()->state(), QAbstractSocket::UnconnectedState);
    }
    QCOMPARE(m_radio->connections(), 1);
    QCOMPARE(w->RadioFreq, 7150);
}

void tst_RadioLink::dropKeepsFrequencyAndReconnectsAtALaterTick()
{
    Window *w = open(QStringLiteral("127.0.0.1"));
    QVERIFY(connectRadio());
    m_radio->send(FakeRadio::sliceStatus("14.225000"));
    QTRY_COMPARE_WITH_TIMEOUT(w->RadioFreq, 14225, Timeout);

    // Status text without the frequency, then the hang-up: it reaches us before the
    // hang-up does, and neither changes what the antenna follows.
    m_radio->send("S1A2B3C4D|slice 0 mode=USB filter_lo=100\n");
    m_radio->send(FakeRadio::sliceStatus("21.200000").replace("RF_frequency", "RF_freq"));
    m_radio->dropClients();
    QTRY_COMPARE_WITH_TIMEOUT(w->Radio()->state(), QAbstractSocket::UnconnectedState, Timeout);
    QCOMPARE(w->RadioFreq, 14225);
    QCOMPARE(m_radio->connections(), 1);

    QVERIFY(connectRadio());
    QCOMPARE(m_radio->connections(), 2);
    QCOMPARE(receivedByRadio(), Subscribe);
    QCOMPARE(w->RadioFreq, 14225);
    m_radio->send(FakeRadio::sliceStatus("18.100000"));
    QTRY_COMPARE_WITH_TIMEOUT(w->RadioFreq, 18100, Timeout);
}

void tst_RadioLink::statusLineCutByAReadIsFollowedWhenItsRestArrives()
{
    Window *w = open(QStringLiteral("127.0.0.1"));
    QVERIFY(connectRadio());
    // The reply to the subscription is on its way before the cut line, not inside it.
    QCOMPARE(receivedByRadio(), Subscribe);
    const QByteArray line = FakeRadio::sliceStatus("21.225000");
    const qsizetype cut = line.indexOf("=21.2") + 5;

    // One write, one read: the whole line before the cut one tells when it has been read.
    m_radio->send(FakeRadio::sliceStatus("7.150000") + line.left(cut));
    QTRY_COMPARE_WITH_TIMEOUT(w->RadioFreq, 7150, Timeout);
    m_radio->send(line.mid(cut));
    QTRY_COMPARE_WITH_TIMEOUT(w->RadioFreq, 21225, Timeout);
}

void tst_RadioLink::newAddressWaitsForTheLinkToEnd()
{
    Window *w = open(QStringLiteral("127.0.0.1"));
    QVERIFY(connectRadio());

    prefs()[PrefKeys::Radio] = QStringLiteral("127.0.0.2");
    tick();
    QCOMPARE(w->Radio()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(w->Radio()->peerName(), QStringLiteral("127.0.0.1"));

    m_radio->dropClients();
    QTRY_COMPARE_WITH_TIMEOUT(w->Radio()->state(), QAbstractSocket::UnconnectedState, Timeout);
    tick();
    QCOMPARE(w->Radio()->peerName(), QStringLiteral("127.0.0.2"));
}

void tst_RadioLink::closingTheWindowHangsUp()
{
    Window *w = open(QStringLiteral("127.0.0.1"));
    QVERIFY(connectRadio());
    QCOMPARE(receivedByRadio(), Subscribe);
    QPointer<QTcpSocket> radio = w->Radio();
    QVERIFY(w->close());
    // Hung up by the closing itself, not later by the window's deletion.
    QVERIFY(radio);
    QCOMPARE(radio->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE_WITH_TIMEOUT(m_radio->connectedClients(), 0, Timeout);
}

void tst_RadioLink::antennaFollowsTheRadio_data()
{
    QTest::addColumn<QByteArray>("rfFrequency");
    QTest::addColumn<qint64>("radioKHz");
    QTest::addColumn<QByteArray>("expected");

    // 14211 kHz is 1421100 = 0x15AF2C in 10-Hz units; Normal carries direction byte 00.
    QTest::newRow("11 kHz above retunes") << QByteArray("14.211000") << qint64(14211)
                                          << hex("40 41 00 15 AF 2C 00 00 31 00 0D");
    QTest::newRow("10 kHz above stays") << QByteArray("14.210000") << qint64(14210) << QByteArray();
    QTest::newRow("10.999 kHz above stays") << QByteArray("14.210999") << qint64(14210) << QByteArray();
}

void tst_RadioLink::antennaFollowsTheRadio()
{
    QFETCH(QByteArray, rfFrequency);
    QFETCH(qint64, radioKHz);
    QFETCH(QByteArray, expected);

    prefs()[PrefKeys::Radio] = QStringLiteral("127.0.0.1");
    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(connectRadio());

    m_radio->send(FakeRadio::sliceStatus(rfFrequency));
    QTRY_COMPARE_WITH_TIMEOUT(w->RadioFreq, radioKHz, Timeout);

    m_controller->clearReceived();
    m_controller->send(hex("3F 41 00 15 AA E0 00 00 00 00 0D"));
    QTRY_COMPARE_WITH_TIMEOUT(w->Frequency, 14200, Timeout);
    QCOMPARE(w->Direction, QStringLiteral("Normal"));
    QCOMPARE(sentSoFar().toHex(' '), expected.toHex(' '));
}

QTEST_MAIN(tst_RadioLink)
#include "tst_radio_link.moc"
