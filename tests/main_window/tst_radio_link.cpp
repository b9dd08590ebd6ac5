#include <QtTest>

#include "main_window/formMainWindow.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/FakeRadio.h"
#include "support/TestEnv.h"

using formMainWindow::Window;

namespace {

constexpr int Timeout = 5000;
const QByteArray Subscribe = "c1|sub slice all\n";

} // namespace

class tst_RadioLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void subscribesOncePerConnection();
    void followsStatusLinesAndKeepsFrequencyWhenDropped();

private:
    // A radio socket of the window's kind, wired to the window's handlers as the
    // window wires its own.
    formMainWindow::_wrapper_Radio *radioSocketFor(Window *window);

    std::unique_ptr<TempHome> m_home;
    QPointer<Window> m_window;
};

void tst_RadioLink::init()
{
    m_home = std::make_unique<TempHome>();
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    prefs()[PrefKeys::Radio] = QString(PrefKeys::RadioOff);
    m_window = formMainWindow::formMainWindow();
}

void tst_RadioLink::cleanup()
{
    if (m_window)
        m_window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window, Timeout);
    AppPreferences::Preferences.reset();
    m_home.reset();
}

formMainWindow::_wrapper_Radio *tst_RadioLink::radioSocketFor(Window *window)
{
    auto *socket = new formMainWindow::_wrapper_Radio(window);
    connect(socket, &QTcpSocket::readyRead, window, [window, socket] { window->Radio_DataAvailable(socket); });
    connect(socket, &QTcpSocket::connected, window, [window, socket] { window->Radio_Connected(socket); });
    connect(socket, &QTcpSocket::errorOccurred, window,
            [window, socket](QAbstractSocket::SocketError error) { window->Radio_Error(socket, error); });
    return socket;
}

void tst_RadioLink::subscribesOncePerConnection()
{
    FakeRadio radio;
    QVERIFY(radio.isListening());
    auto *socket = radioSocketFor(m_window);

    for (int connection = 1; connection <= 2; ++connection) {
        m_window->CmdNbr = 7;
        socket->connectToHost(QStringLiteral("127.0.0.1"), radio.port());
        QTRY_COMPARE_WITH_TIMEOUT(radio.lines().size(), connection, Timeout);
        QCOMPARE(m_window->CmdNbr, 1);
        // Hanging up from our side lets the radio read all we ever wrote before it
        // sees the end of the connection.
        socket->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(radio.connectedClients(), 0, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, Timeout);
    }
    QCOMPARE(radio.receivedPerConnection(), (QList<QByteArray>{Subscribe, Subscribe}));
}

void tst_RadioLink::followsStatusLinesAndKeepsFrequencyWhenDropped()
{
    FakeRadio radio;
    auto *socket = radioSocketFor(m_window);
    socket->connectToHost(QStringLiteral("127.0.0.1"), radio.port());
    QTRY_COMPARE_WITH_TIMEOUT(radio.lines().size(), 1, Timeout);

    radio.send(FakeRadio::sliceStatus("14.225000"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->RadioFreq, 14225, Timeout);
    radio.send(FakeRadio::sliceStatus("7.150000"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->RadioFreq, 7150, Timeout);

    // Lines without the frequency change nothing, and neither does the radio hanging up.
    // It hangs up after them, so by the time we see it they have been read.
    radio.send("S1A2B3C4D|slice 0 mode=USB filter_lo=100\n");
    radio.send(FakeRadio::sliceStatus("21.200000").replace("RF_frequency", "RF_freq"));
    radio.dropClients();
    QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, Timeout);
    QCOMPARE(m_window->RadioFreq, 7150);
}

QTEST_MAIN(tst_RadioLink)
#include "tst_radio_link.moc"
