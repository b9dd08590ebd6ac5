#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "main_window/formMainWindow.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/StallingListener.h"
#include "support/WindowFixture.h"

using formMainWindow::Window;

namespace {

constexpr int TickMs = 1500;

// Times the socket has gone back to unconnected: every abandoned connect does once.
int restarts(const QSignalSpy &states)
{
    int count = 0;
    for (const QList<QVariant> &state : states)
        count += state.at(0).value<QAbstractSocket::SocketState>() == QAbstractSocket::UnconnectedState;
    return count;
}

} // namespace

// The controller and the radio switched off, so that connection requests go unanswered,
// and back on again.
class tst_StalledConnect : public QObject, public WindowFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void connectOutlivingATickStartsAfresh();
    void linkIsBackWithinTwoTicksOfThePeerAnswering();

private:
    // The window, its controller link pointed at one peer and its radio link at the other.
    Window *open(const StallingListener &controller, const StallingListener &radio, bool stopTimer);
};

void tst_StalledConnect::init()
{
    qRegisterMetaType<QAbstractSocket::SocketState>();
    initFixture();
}

void tst_StalledConnect::cleanup()
{
    cleanupFixture();
    Window::setRadioPortForTesting(4992);
}

Window *tst_StalledConnect::open(const StallingListener &controller, const StallingListener &radio, bool stopTimer)
{
    prefs()[PrefKeys::AntennaComType] = 0;
    prefs()[PrefKeys::AntennaIP] = controller.address();
    prefs()[PrefKeys::AntennaPort] = QString::number(controller.port());
    prefs()[PrefKeys::Radio] = radio.address();
    Window::setRadioPortForTesting(radio.port());
    return openWindow(stopTimer);
}

void tst_StalledConnect::connectOutlivingATickStartsAfresh()
{
    StallingListener peer;
    QVERIFY(peer.stall());
    Window *w = open(peer, peer, true);
    auto *controller = w->AntennaSocket1();
    auto *radio = w->Radio();
    QSignalSpy controllerStates(controller, &QAbstractSocket::stateChanged);
    QSignalSpy radioStates(radio, &QAbstractSocket::stateChanged);

    // The opening's connect to the controller came between ticks: at the first tick it is
    // younger than a tick and left to run. That tick makes the radio's connect.
    QCOMPARE(controller->state(), QAbstractSocket::ConnectingState);
    tick();
    QCOMPARE(restarts(controllerStates), 0);
    QCOMPARE(radio->state(), QAbstractSocket::ConnectingState);

    // A restart from the settings to the same place leaves it running too.
    w->StartUP();
    QCOMPARE(restarts(controllerStates), 0);

    // Both have now been under way for a whole tick. However early the next tick comes, a
    // connect made by a tick is old at the next one.
    for (int round = 1; round <= 2; ++round) {
        tick();
        QCOMPARE(restarts(controllerStates), round);
        QCOMPARE(restarts(radioStates), round);
        QCOMPARE(controller->state(), QAbstractSocket::ConnectingState);
        QCOMPARE(radio->state(), QAbstractSocket::ConnectingState);
    }
    QCOMPARE(peer.accepted(), 0);
}

void tst_StalledConnect::linkIsBackWithinTwoTicksOfThePeerAnswering()
{
    StallingListener controllerPeer;
    StallingListener radioPeer;
    QVERIFY(controllerPeer.stall());
    QVERIFY(radioPeer.stall());
    Window *w = open(controllerPeer, radioPeer, false);  // with its own status timer
    QCOMPARE(w->AntennaSocket1()->state(), QAbstractSocket::ConnectingState);
    QTRY_COMPARE_WITH_TIMEOUT(w->Radio()->state(), QAbstractSocket::ConnectingState, TickMs + 1000);

    // Off for a while. The system asks again for an unanswered connect after 1, 2, 3... s
    // at first, then ever more seldom: after some 20 s, its next try is 10 s or more away.
    // A connect made at the start and left to run would have to wait for that.
    QTest::qWait(20000);
    QCOMPARE(w->AntennaSocket1()->state(), QAbstractSocket::ConnectingState);
    QCOMPARE(w->Radio()->state(), QAbstractSocket::ConnectingState);

    controllerPeer.startAccepting();
    radioPeer.startAccepting();
    QElapsedTimer back;
    back.start();
    const auto up = [w] {
        return w->AntennaSocket1()->state() == QAbstractSocket::ConnectedState
               && w->Radio()->state() == QAbstractSocket::ConnectedState;
    };
    QVERIFY2(QTest::qWaitFor(up, 2 * TickMs + 2000),
             qPrintable(QStringLiteral("controller %1, radio %2")
                            .arg(w->AntennaSocket1()->state())
                            .arg(w->Radio()->state())));
    qDebug("link back after %lld ms", back.elapsed());
}

QTEST_MAIN(tst_StalledConnect)
#include "tst_stalled_connect.moc"
