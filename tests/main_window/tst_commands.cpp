/*
 * Checks the bytes that each button press of the main window sends to the antenna controller, over
 * TCP and over a serial pseudo-terminal. Each test opens a window through the fixture, usually
 * feeds it one status reply with `report`, then captures the bytes written during a press with
 * `sentDuring` and compares them as spaced hex. Commands are built from the last decoded reply, so
 * presses before any reply send nothing and beep. `init` resets the band preferences before every
 * test, and the status timer's restart after Auto, Calibrate and Home is timed against its 1500 ms
 * period.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "main_window/formMainWindow.h"
#include "platform/Controls.h"
#include "prefs/Prefs.h"
#include "support/PtyPair.h"
#include "support/WindowFixture.h"

using formMainWindow::Window;

namespace {

// `QByteArray::fromHex` skips characters that are not hex digits, so the blanks only group the
// bytes for reading.
QByteArray hex(const char *spaced) { return QByteArray::fromHex(spaced); }

// Status replies as the controller sends them: bytes 4-6 the frequency, 8 the mode bits.
const QByteArray At14200BidTracking = hex("3F4100 15AAE0 00 84 00 00 0D");
// Byte 8 is 40, and (0x40 & 0xE0) >> 5 = 2 is the direction code of 180; byte 8 of 0x84 in the
// reply above gives code 4 (BID) and tracking bit (0x84 & 0x04) >> 2 = 1.
const QByteArray At14200From180 = hex("3F4100 15AAE0 00 40 00 00 0D");
// 0x0AE8F8 = 715000 tens of Hz, which is 7150 kHz; byte 8 of 00 is direction Normal with tracking
// off.
const QByteArray At7150Normal = hex("3F4100 0AE8F8 00 00 00 00 0D");
// Byte 8 of 0x60 gives direction code 3, the 3/4 mode.
const QByteArray At14200From34 = hex("3F4100 15AAE0 00 60 00 00 0D");
// Rows given this empty reply skip `report`, so the window has no reply at the press.
const QByteArray NoReply;

// Band values of a fresh installation, in kHz, under the keys the preferences file holds.
const QList<std::pair<QString, qint64>> BandValues{
    {"Band80Frequency", 3650},   {"Band60Frequency", 5125},   {"Band40Frequency", 7150},
    {"Band30Frequency", 10125},  {"Band20Frequency", 14200},  {"Band17Frequency", 18125},
    {"Band15Frequency", 21200},  {"Band12Frequency", 24915},  {"Band10Frequency", 28300},
    {"Band6Frequency", 50300},
};

} // namespace

// Every test slot uses the fixture's helpers, which `init` sets up and `cleanup` tears down around
// each slot.
class tst_Commands : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pressSendsItsFrame_data();
    void pressSendsItsFrame();
    void mouseClickOnTheRealButton();
    void pressesWaitForTheFirstReport();
    void twoQuickCoarseStepsBothStartFromTheReport();
    void bandKeyIsReadAtEveryPress();
    void storedBandValue_data();
    void storedBandValue();
    void statusTimerIsOnAfterAutoCalibrateHome_data();
    void statusTimerIsOnAfterAutoCalibrateHome();
    void otherPressesLeaveTheTimerAlone();
    void typedFrequency_data();
    void typedFrequency();
    void returnInTheTypedFieldSendsNothing();
    void pressesOverSerial();

private:
    // Looks a control up by its object name and casts it; the result is null when the name is
    // unknown or the control is no `BevelButton`.
    platform::BevelButton *button(const QString &name) const
    {
        return qobject_cast<platform::BevelButton *>(m_window->control(name));
    }
};

// The band values are written at every start, so a test that changes a band key (Band20 or Band80
// below) does not leak into the next one.
void tst_Commands::init()
{
    initFixture();
    for (const auto &[key, kHz] : BandValues)
        prefs()[key] = kHz;
}

void tst_Commands::cleanup()
{
    cleanupFixture();
}

// Each row pairs the reply shown before the press, the button's object name, the exact bytes
// expected and the number of beeps.
void tst_Commands::pressSendsItsFrame_data()
{
    QTest::addColumn<QByteArray>("reply");  // decoded before the press, or none
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("beeps");

    const QByteArray none;

    // Reported: 14200 kHz, Bi-Dir, tracking on. Band and tuning frames carry direction 80.
    const QByteArray A = At14200BidTracking;
    // Band frames carry the band's frequency in tens of Hz: 0x0591C8 = 365000, so 3650 kHz; byte 9
    // is 31 for a set-frequency frame, and the leading 3F of replies becomes 40 in commands.
    QTest::newRow("80") << A << "bb80" << hex("404100 0591C8 00 80 31 00 0D") << 0;
    QTest::newRow("60") << A << "bb60" << hex("404100 07D1F4 00 80 31 00 0D") << 0;
    QTest::newRow("40") << A << "bb40" << hex("404100 0AE8F8 00 80 31 00 0D") << 0;
    QTest::newRow("30") << A << "bb30" << hex("404100 0F7314 00 80 31 00 0D") << 0;
    QTest::newRow("20") << A << "bb20" << hex("404100 15AAE0 00 80 31 00 0D") << 0;
    QTest::newRow("17") << A << "bb17" << hex("404100 1BA814 00 80 31 00 0D") << 0;
    QTest::newRow("15") << A << "bb15" << hex("404100 205940 00 80 31 00 0D") << 0;
    QTest::newRow("12") << A << "bb12" << hex("404100 26046C 00 80 31 00 0D") << 0;
    QTest::newRow("10") << A << "bb10" << hex("404100 2B2EB0 00 80 31 00 0D") << 0;
    QTest::newRow("6") << A << "bb6" << hex("404100 4CC070 00 80 31 00 0D") << 0;
    // Coarse steps move 50 kHz from the reported 14200: 0x159758 = 1415000 tens of Hz, 14150 kHz;
    // fine steps move 5 kHz.
    QTest::newRow("<< 14150") << A << "bbDownCoarse" << hex("404100 159758 00 80 31 00 0D") << 0;
    QTest::newRow(">> 14250") << A << "bbUpCourse" << hex("404100 15BE68 00 80 31 00 0D") << 0;
    QTest::newRow("< 14195") << A << "bbDownFine" << hex("404100 15A8EC 00 80 31 00 0D") << 0;
    QTest::newRow("> 14205") << A << "bbUpFine" << hex("404100 15ACD4 00 80 31 00 0D") << 0;
    QTest::newRow("Normal") << A << "bbNormal" << hex("404100 15AAE0 00 00 00 00 0D") << 0;
    QTest::newRow("180") << A << "bb180" << hex("404100 15AAE0 00 40 00 00 0D") << 0;
    // A press for the direction already reported sends no frame and does not beep.
    QTest::newRow("Bi-Dir, already reported") << A << "bbBiDir" << none << 0;
    QTest::newRow("3/4") << A << "bb34" << hex("404100 15AAE0 00 20 00 00 0D") << 0;
    QTest::newRow("Auto while tracking") << A << "bbAuto" << hex("404100 15AAE0 00 80 55 00 0D") << 0;
    // Calibrate and Home set byte 3 to 40, where every other command has 00.
    QTest::newRow("Calibrate, BID") << A << "bbManual" << hex("404140 15AAE0 00 80 56 00 0D") << 0;
    QTest::newRow("Home, BID") << A << "bbHome" << hex("404140 15AAE0 00 80 53 00 0D") << 0;

    // The other modes: direction 180 and Normal, tracking off.
    QTest::newRow("Auto, not tracking, 180") << At14200From180 << "bbAuto" << hex("404100 15AAE0 00 40 52 00 0D") << 0;
    QTest::newRow("Calibrate, 180") << At14200From180 << "bbManual" << hex("404140 15AAE0 00 40 56 00 0D") << 0;
    QTest::newRow("Home, Normal, 7150") << At7150Normal << "bbHome" << hex("404140 0AE8F8 00 00 53 00 0D") << 0;

    // 3/4: full mapping 20 for set-frequency and set-direction, short mapping 00 otherwise.
    const QByteArray D = At14200From34;
    QTest::newRow("20 while 3/4") << D << "bb20" << hex("404100 15AAE0 00 20 31 00 0D") << 0;
    QTest::newRow("> while 3/4") << D << "bbUpFine" << hex("404100 15ACD4 00 20 31 00 0D") << 0;
    QTest::newRow("Auto while 3/4") << D << "bbAuto" << hex("404100 15AAE0 00 00 52 00 0D") << 0;
    QTest::newRow("Calibrate while 3/4") << D << "bbManual" << hex("404140 15AAE0 00 00 56 00 0D") << 0;
    QTest::newRow("Home while 3/4") << D << "bbHome" << hex("404140 15AAE0 00 00 53 00 0D") << 0;
    QTest::newRow("3/4 already reported") << D << "bb34" << none << 0;
    QTest::newRow("Normal while 3/4") << D << "bbNormal" << hex("404100 15AAE0 00 00 00 00 0D") << 0;

    // Before any reply there is no frequency, mode or tracking state to build a frame from:
    // every press beeps, "Go" with a frequency typed in too.
    for (const char *name : {"bb80", "bb60", "bb40", "bb30", "bb20", "bb17", "bb15", "bb12", "bb10", "bb6",
                             "bbDownCoarse", "bbUpCourse", "bbDownFine", "bbUpFine", "bbNormal", "bb180",
                             "bbBiDir", "bb34", "bbAuto", "bbManual", "bbHome", "bbGo"})
        QTest::addRow("%s before any reply", name) << NoReply << name << none << 1;
}

// A row with beeps must send nothing; no row may show a message.
void tst_Commands::pressSendsItsFrame()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, button);
    QFETCH(QByteArray, sent);
    QFETCH(int, beeps);

    Window *w = openOverTcp();
    QVERIFY(w);
    if (!reply.isEmpty())
        QVERIFY(report(reply));
    platform::BevelButton *pressed = this->button(button);
    QVERIFY(pressed);

    // Comparing spaced hex text makes a mismatch print byte by byte.
    QCOMPARE(sentDuring([pressed] { pressed->click(); }).toHex(' '), sent.toHex(' '));
    QCOMPARE(m_messages->beeps, beeps);
    QCOMPARE(m_messages->messages, QStringList());
}

// Real mouse clicks on the shown window; the two frames arrive back to back in press order.
void tst_Commands::mouseClickOnTheRealButton()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(report(At14200BidTracking));

    const QByteArray sent = sentDuring([w] {
        QTest::mouseClick(w->bb20(), Qt::LeftButton);
        QTest::mouseClick(w->bbAuto(), Qt::LeftButton);
    });
    QCOMPARE(sent.toHex(' '), hex("404100 15AAE0 00 80 31 00 0D 404100 15AAE0 00 80 55 00 0D").toHex(' '));
}

// Only a decoded reply is the controller's report: noise is not, but noise of a reply's
// shape is read as one. A new connection keeps the last report, which commands are built
// from until the next one.
void tst_Commands::pressesWaitForTheFirstReport()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    const auto press = [w] { w->bbUpFine()->click(); };

    // Cut at its 0D, twelve bytes long: no reply.
    QVERIFY(sendNoise(hex("7E7E7E7E7E7E7E7E7E7E7E 0D"), 1));
    // The twelve-byte piece was not taken as a reply, so the fine step has no report to start from
    // and beeps once.
    QCOMPARE(sentDuring(press).toHex(' '), QByteArray());
    QCOMPARE(m_messages->beeps, 1);

    // Eleven bytes, the last a 0D: 82.899 MHz, 3/4.
    QVERIFY(report(hex("7E7E7E7E7E7E7E7E7E7E 0D")));
    // Bytes 4-6 of 7E7E7E are 8289918 tens of Hz, 82899 kHz; five more is 82904 kHz, 0x7E8060;
    // byte 8 of 7E gives code (0x7E & 0xE0) >> 5 = 3, so the frame carries the 3/4 byte 20.
    QCOMPARE(sentDuring(press).toHex(' '), hex("404100 7E8060 00 20 31 00 0D").toHex(' '));

    QVERIFY(report(At14200From180));
    // 0x15ACD4 = 1420500 tens of Hz, 14205 kHz, with the 180 byte 40 from the latest report.
    const QByteArray to14205 = hex("404100 15ACD4 00 40 31 00 0D");
    QCOMPARE(sentDuring(press).toHex(' '), to14205.toHex(' '));

    // After the hang-up the window must reconnect on its own; the same frame afterwards shows the
    // report survived, and the beep count still at 1 shows no new beep.
    m_controller->hangUp();
    QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::UnconnectedState);
    tick();
    QVERIFY(m_controller->waitForClient());
    QCOMPARE(m_controller->connections(), 2);
    QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(sentDuring(press).toHex(' '), to14205.toHex(' '));
    QCOMPARE(m_messages->beeps, 1);
}

void tst_Commands::twoQuickCoarseStepsBothStartFromTheReport()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(report(hex("3F4100 15AAE0 00 00 00 00 0D")));
    const QByteArray sent = sentDuring([w] {
        w->bbUpCourse()->click();
        w->bbUpCourse()->click();
    });
    // Both steps send 14250 kHz (0x15BE68), not 14250 then 14300: each starts from the reported
    // 14200, not from the previous step's target.
    QCOMPARE(sent.toHex(' '), hex("404100 15BE68 00 00 31 00 0D 404100 15BE68 00 00 31 00 0D").toHex(' '));
}

void tst_Commands::bandKeyIsReadAtEveryPress()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(report(At7150Normal));
    QCOMPARE(sentDuring([w] { w->bb20()->click(); }).toHex(' '), hex("404100 15AAE0 00 00 31 00 0D").toHex(' '));
    // As the band settings dialog leaves it: in the store, whether or not the file was saved.
    prefs()[QStringLiteral("Band20Frequency")] = 14100;
    // 0x1583D0 = 1410000 tens of Hz, the 14100 kHz just stored, so the press reads the key at that
    // moment rather than a value taken at opening.
    QCOMPARE(sentDuring([w] { w->bb20()->click(); }).toHex(' '), hex("404100 1583D0 00 00 31 00 0D").toHex(' '));
}

void tst_Commands::storedBandValue_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QByteArray>("sent");

    const QByteArray to3650 = hex("404100 0591C8 00 00 31 00 0D");
    // Only a whole positive number, or text holding exactly one, gives a frame; every other row
    // sends nothing.
    QTest::newRow("whole number") << QJsonValue(3650) << to3650;
    QTest::newRow("whole number as text") << QJsonValue("3650") << to3650;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QByteArray();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QByteArray();
    QTest::newRow("word") << QJsonValue("fourteen") << QByteArray();
    QTest::newRow("number then letters") << QJsonValue("3650 kHz") << QByteArray();
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << QByteArray();
    QTest::newRow("array") << QJsonValue(QJsonArray{3650}) << QByteArray();
    QTest::newRow("true") << QJsonValue(true) << QByteArray();
    QTest::newRow("false") << QJsonValue(false) << QByteArray();
    QTest::newRow("fraction") << QJsonValue(7.5) << QByteArray();
    QTest::newRow("fraction as text") << QJsonValue("7.5") << QByteArray();
    QTest::newRow("zero") << QJsonValue(0) << QByteArray();
    QTest::newRow("below zero") << QJsonValue(-10125) << QByteArray();
    // Three bytes of tens of Hz hold at most 0xFFFFFF = 16777215, which is 167772.15 kHz, so
    // 167773 kHz cannot be sent.
    QTest::newRow("beyond the field") << QJsonValue(167773) << QByteArray();
}

// A value edited by hand that is no frequency sends nothing and beeps, as a missing key does.
void tst_Commands::storedBandValue()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QByteArray, sent);

    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(report(At7150Normal));
    // Assigning nothing at all takes the key out of the store.
    prefs()[QStringLiteral("Band80Frequency")] = stored;
    QCOMPARE(sentDuring([w] { w->bb80()->click(); }).toHex(' '), sent.toHex(' '));
    // A beep comes exactly when nothing was sent.
    QCOMPARE(m_messages->beeps, sent.isEmpty() ? 1 : 0);
}

void tst_Commands::statusTimerIsOnAfterAutoCalibrateHome_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("replied");
    QTest::addColumn<bool>("runningBefore");

    for (const char *name : {"bbAuto", "bbManual", "bbHome"}) {
        QTest::addRow("%s, timer off before", name) << name << true << false;
        QTest::addRow("%s, timer on before", name) << name << true << true;
    }
    // Even with nothing sent, this row still requires the timer to be running after the press.
    QTest::newRow("Auto before any reply sends nothing") << "bbAuto" << false << false;
}

void tst_Commands::statusTimerIsOnAfterAutoCalibrateHome()
{
    QFETCH(QString, button);
    QFETCH(bool, replied);
    QFETCH(bool, runningBefore);

    Window *w = openOverTcp();
    QVERIFY(w);
    if (replied)
        QVERIFY(report(At14200BidTracking));
    auto *timer = w->AntennaStatusUpdated();
    if (runningBefore) {
        timer->start();
        // Late in the period, so that a timer left running would tick long before a fresh one.
        QVERIFY(QTest::qWaitFor([timer] { return timer->remainingTime() < 500; }, 5000));
    }

    // The timer is stopped for the send and started afresh, so a full period lies ahead.
    // A busy machine only delays the tick, so the bound holds however loaded it is; the
    // coarse timer may fire up to 5 % early.
    QSignalSpy ticks(timer, &QTimer::timeout);
    QElapsedTimer sincePress;
    sincePress.start();
    this->button(button)->click();
    QVERIFY(timer->isActive());
    // The period is fixed at 1500 ms and repeating, whatever it was before the press.
    QCOMPARE(timer->interval(), 1500);
    QVERIFY(!timer->isSingleShot());
    QVERIFY(ticks.wait(5000));
    // 1500 ms less the 5 % early margin is 1425 ms, so 1400 leaves room; a timer left running from
    // before would have ticked within its last 500 ms instead.
    QVERIFY2(sincePress.elapsed() >= 1400, qPrintable(QString::number(sincePress.elapsed())));
}

// None of these presses starts the timer, and none is started by the test, so each must leave it
// inactive.
void tst_Commands::otherPressesLeaveTheTimerAlone()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(report(At14200BidTracking));
    for (const char *name : {"bb20", "bb6", "bbUpFine", "bbDownCoarse", "bb180", "bbGo"}) {
        button(QString::fromLatin1(name))->click();
        QVERIFY2(!w->AntennaStatusUpdated()->isActive(), name);
    }
}

void tst_Commands::typedFrequency_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent");

    // 14.175 MHz becomes 14175 kHz, 0x15A11C = 1417500 tens of Hz; a comma is accepted as the
    // decimal point.
    QTest::newRow("14.175") << "14.175" << hex("404100 15A11C 00 00 31 00 0D");
    QTest::newRow("decimal comma") << "14,175" << hex("404100 15A11C 00 00 31 00 0D");
    QTest::newRow("blanks around 7") << " 7 " << hex("404100 0AAE60 00 00 31 00 0D");
    // 1.005 × 1000 as a double lies just below 1005, so truncation gives 1004 kHz, 0x018830.
    QTest::newRow("1.005 truncates to 1004") << "1.005" << hex("404100 018830 00 00 31 00 0D");
    // 60 MHz is 6000000 tens of Hz, 0x5B8D80.
    QTest::newRow("60, the top of 6 m") << "60" << hex("404100 5B8D80 00 00 31 00 0D");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("letters") << "abc" << QByteArray();
    QTest::newRow("number then letters") << "14.175abc" << QByteArray();
    QTest::newRow("two separators") << "14.1,75" << QByteArray();
    QTest::newRow("infinity") << "inf" << QByteArray();
    QTest::newRow("not a number") << "nan" << QByteArray();
    QTest::newRow("-1, below 0") << "-1" << QByteArray();
    // 200 MHz is 20000000 tens of Hz, past the 16777215 that three bytes hold.
    QTest::newRow("200, beyond the field") << "200" << QByteArray();
    QTest::newRow("beyond any integer") << "1e300" << QByteArray();
}

void tst_Commands::typedFrequency()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);

    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(report(hex("3F4100 15AAE0 00 00 00 00 0D")));
    w->NewFreqText()->setText(text);
    QCOMPARE(sentDuring([w] { w->bbGo()->click(); }).toHex(' '), sent.toHex(' '));
    // Every refusal beeps, once.
    QCOMPARE(m_messages->beeps, sent.isEmpty() ? 1 : 0);
    // The typed text is left in the field whether the frame was sent or refused.
    QCOMPARE(w->NewFreqText()->text(), text);
}

void tst_Commands::returnInTheTypedFieldSendsNothing()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(report(hex("3F4100 15AAE0 00 00 00 00 0D")));
    QLineEdit *field = w->NewFreqText();
    field->setFocus();
    field->selectAll();

    // Only "Go" sends a typed frequency: Return and Enter are no shortcut for it.
    const QByteArray sent = sentDuring([field] {
        QTest::keyClicks(field, QStringLiteral("7.1"));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
    });
    QCOMPARE(sent, QByteArray());
    QCOMPARE(m_messages->beeps, 0);
    QCOMPARE(field->text(), QStringLiteral("7.1"));
}

void tst_Commands::pressesOverSerial()
{
    // A pseudo-terminal pair stands in for the serial line; the window opens one end and the test
    // reads the other.
    PtyPair pty(QStringLiteral("ttyTolvaneCommands"));
    QVERIFY(pty.isValid());
    Window *w = openOverSerial(pty);
    QVERIFY(w->AntennaSerial1()->isOpen());

    QVERIFY(pty.send(At14200BidTracking));
    // Waits until the reply is decoded: its byte 8 of 0x84 sets the tracking flag to 1.
    QTRY_COMPARE(w->TrackFlag, qint64(1));
    w->bb20()->click();
    w->bbUpFine()->click();
    // The 3/4 press sends a set-direction frame with byte 9 00; later frames still carry 80, since
    // no new report has said the direction changed.
    w->bb34()->click();
    w->bbAuto()->click();
    w->bbManual()->click();
    w->bbHome()->click();
    // The decimal comma is accepted here too, giving 7150 kHz, 0x0AE8F8.
    w->NewFreqText()->setText(QStringLiteral("7,15"));
    w->bbGo()->click();
    // Auto, Calibrate and Home started the status timer; stopping it keeps its ticks from running
    // while the test waits for the bytes.
    w->AntennaStatusUpdated()->stop();

    const QByteArray expected = hex("404100 15AAE0 00 80 31 00 0D"
                                    "404100 15ACD4 00 80 31 00 0D"
                                    "404100 15AAE0 00 20 00 00 0D"
                                    "404100 15AAE0 00 80 55 00 0D"
                                    "404140 15AAE0 00 80 56 00 0D"
                                    "404140 15AAE0 00 80 53 00 0D"
                                    "404100 0AE8F8 00 80 31 00 0D");
    // Waits for exactly the expected count, so the comparison sees every frame in the order the
    // presses sent them.
    QVERIFY(pty.waitForBytes(expected.size()));
    QCOMPARE(pty.received().toHex(' '), expected.toHex(' '));
}

QTEST_MAIN(tst_Commands)
#include "tst_commands.moc"
