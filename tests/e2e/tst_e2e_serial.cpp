#include <QTest>

#include <memory>

#include "main_window/formMainWindow.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/PtyPair.h"
#include "support/TestEnv.h"

using formMainWindow::Window;

// The program finds serial devices by name in the system's list, and a pseudo-terminal
// is never in that list; only a test inside the program can add one. So this case runs
// the real window class in this process, with its own status timer, instead of the
// executable.
class tst_E2eSerial : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void deviceVanishesWhileOpen();

private:
    qint64 m_clockAheadMs = 0;
};

void tst_E2eSerial::cleanup()
{
    platform::setSteadyClockForTesting({});
}

void tst_E2eSerial::deviceVanishesWhileOpen()
{
    const QColor red = platform::rgb(0xFF0000);
    const QColor green = platform::rgb(0x00FF00);
    TempHome home;
    MessageRecorder messages;
    PtyPair pty(QStringLiteral("ttyTolvaneVanishing"));
    QVERIFY(pty.isValid());

    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    prefs()[PrefKeys::AntennaComType] = 1;
    prefs()[PrefKeys::AntennaSerialPort] = pty.deviceName();
    prefs()[PrefKeys::AntennaSerialBaud] = QStringLiteral("9600");
    prefs()[PrefKeys::AntennaIP] = QString();
    prefs()[PrefKeys::Radio] = QString(PrefKeys::RadioOff);
    for (const auto &band : PrefKeys::Bands)
        prefs()[band.key] = band.defaultKHz;
    platform::setSteadyClockForTesting(
        [this] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(m_clockAheadMs); });

    auto window = std::make_unique<Window>();
    QVERIFY(window->AntennaSerial1()->isOpen());
    QVERIFY(pty.waitForBytes(3, 3000));
    QCOMPARE(pty.received(), QByteArray::fromHex("3F410D"));
    // 14200 kHz, at rest, Bi-Dir, tracking on.
    QVERIFY(pty.send(QByteArray::fromHex("40410015AAE0008400000D")));
    QTRY_COMPARE_WITH_TIMEOUT(window->Frequency, 14200, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(window->AntennaStatus()->fillColor(), green, 3000);

    pty.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!window->AntennaSerial1()->isOpen(), 3000);
    // The operator presses on, into a link that is gone: nothing to write to, no harm.
    QTest::mouseClick(window->bb20(), Qt::LeftButton);
    QTest::mouseClick(window->bbAuto(), Qt::LeftButton);

    // Half a minute later the ticks, still running, call the link stale.
    m_clockAheadMs = 31000;
    QTRY_COMPARE_WITH_TIMEOUT(window->AntennaStatus()->fillColor(), red, 3000);
    QVERIFY(window->AntennaStatusUpdated()->isActive());
    // A device that goes away is shown on the lamp, not in a message box.
    QCOMPARE(messages.messages, QStringList());
}

QTEST_MAIN(tst_E2eSerial)
#include "tst_e2e_serial.moc"
