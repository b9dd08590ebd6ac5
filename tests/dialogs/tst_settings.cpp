/*
 * Qt Test cases for the settings dialog: how it is laid out, how it shows the stored preferences
 * when it opens, how its device list follows the test device registry, and what Save and Close do
 * to the store, the preferences file and the antenna link. Before each case, init builds a
 * temporary home, a message recorder and a first-start store, and hides the real serial devices.
 * After each case, cleanup closes the dialog and main window, runs their pending deletions and
 * drops the fakes. Non-modal cases use openShown. Modal cases use runModal, which queues their
 * steps inside exec. Link cases use FakeController servers, which count the connections the
 * program makes to them.
 */
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "dialogs/formSettings.h"
#include "main_window/formMainWindow.h"
#include "platform/Controls.h"
#include "platform/SerialDevices.h"
#include "platform/Windows.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/FakeController.h"
#include "support/TestEnv.h"

using formSettings::Dialog;

namespace {

// Window names that platform::openWindow looks up, so cleanup and the locked-file case can find a
// window that is still open.
const QString kQualifiedName = QStringLiteral("formSettings.formSettings");
const QString kMainWindowName = QStringLiteral("formMainWindow.formMainWindow");
// Exact message text the recorder is searched for after a save.
const QString kSaveError = QStringLiteral("Error Saving Preferences!");

// setKey writes straight into the prefs() store and key reads a value back for comparison with a
// PrefValue; neither touches the file.
void setKey(QLatin1StringView key, const PrefValue &value) { prefs()[QString(key)] = value; }
PrefValue key(QLatin1StringView key) { return prefs()[QString(key)].value(); }

// Item texts in row order, duplicates included; an empty box gives an empty list.
QStringList rows(const QComboBox *box)
{
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result.append(box->itemText(i));
    return result;
}

// Replaces the whole test device list, so names only appear in the order given; every entry points
// at /dev/null, which is listed but is not a serial port.
void setDevices(const QStringList &names)
{
    platform::clearSerialDevicesForTesting();
    for (const QString &name : names)
        platform::addSerialDeviceForTesting(name, QStringLiteral("/dev/null"));
}

// Shows the dialog the way File > Settings does, modally; `inside` acts within its loop.
// A watchdog closes it should the steps leave it open, so a failure cannot hang the run.
void runModal(const std::function<void(Dialog *)> &inside)
{
    // Both timers take the dialog as their context, so Qt drops a pending call if the dialog is
    // destroyed before it fires.
    QPointer<Dialog> dialog = formSettings::formSettings();
    // A zero-delay timer only fires once exec has started its event loop, so the steps run while
    // the dialog is modal.
    QTimer::singleShot(0, dialog, [dialog, inside] { inside(dialog); });
    // Ten-second watchdog that ends exec when the steps leave the dialog open.
    QTimer::singleShot(10000, dialog, [dialog] { dialog->close(); });
    dialog->exec();
}

// A missing or unparsable file yields an empty object, so every looked-up value is undefined and
// the comparisons fail instead of crashing.
QJsonObject fileObject(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Stores a network link (type 0) aimed at the fake; the port is kept as text, the same way the
// dialog saves it.
void pointAt(const FakeController &controller)
{
    setKey(PrefKeys::AntennaComType, qint64(0));
    setKey(PrefKeys::AntennaIP, controller.address());
    setKey(PrefKeys::AntennaPort, QString::number(controller.port()));
}

} // namespace

// Qt Test runs the private slots in order, with init before and cleanup after each one; each _data
// slot supplies the rows for the slot of the same name.
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void layoutShape();
    void tabOrder();
    void firstOpening();
    void baudAtOpening_data();
    void baudAtOpening();
    void serialPortAtOpening_data();
    void serialPortAtOpening();
    void comTypeAtOpening_data();
    void comTypeAtOpening();
    void missingKeysReadAsEmpty();
    void switchingLinkTypeKeepsText();
    void deviceListFollowsTheSystem();
    void unchangedCountKeepsChoice();
    void returnAndEscapePressNeither();
    void closingStoresNothingAndReopensFresh_data();
    void closingStoresNothingAndReopensFresh();
    void saveStoresEveryKey_data();
    void saveStoresEveryKey();
    void saveKeepsTheStoredLinkTypeUnlessChosen_data();
    void saveKeepsTheStoredLinkTypeUnlessChosen();
    void saveToALockedFileStillRestartsTheLink();
    void openingStartsTheStoredLinkAndCloseLeavesIt();
    void saveMovesTheLinkToTheNewAddress();

private:
    // Shows the dialog without a modal loop and waits until it is exposed; if it never is, it only
    // warns, and the case goes on.
    Dialog *openShown();

    // Recreated for every case by init and destroyed last in cleanup; the preferences file of
    // every case lives under it.
    std::unique_ptr<TempHome> m_home;
    // Collects the messages shown while a case runs; the save cases search it for kSaveError.
    std::unique_ptr<MessageRecorder> m_messages;
    // Owns every fake made during a case, so pointers handed out by listeningController stay valid
    // until cleanup clears the vector.
    std::vector<std::unique_ptr<FakeController>> m_controllers;
    FakeController *listeningController();
};

// The fake is kept even when listen fails, but the caller then gets nullptr; every caller checks
// it with QVERIFY before use.
FakeController *tst_Settings::listeningController()
{
    m_controllers.push_back(std::make_unique<FakeController>());
    return m_controllers.back()->listen() ? m_controllers.back().get() : nullptr;
}

void tst_Settings::init()
{
    m_home = std::make_unique<TempHome>();
    m_messages = std::make_unique<MessageRecorder>();
    // Starts a store for the application name; the keys below then give it the contents of a first
    // start.
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    // A first start: no file yet, so the load fails but gives the store its place to save.
    QVERIFY(!prefs().Load());
    // What the store holds after a first start.
    setKey(PrefKeys::AntennaIP, QString());
    setKey(PrefKeys::AntennaPort, QString());
    setKey(PrefKeys::AntennaSerialPort, QString());
    setKey(PrefKeys::AntennaSerialBaud, QString());
    setKey(PrefKeys::AntennaComType, qint64(0));
    setKey(PrefKeys::Radio, QString(PrefKeys::RadioOff));
    // Only devices added through the test functions are listed, and the list starts empty, so
    // results do not depend on the machine.
    platform::hideSystemSerialDevicesForTesting(true);
    setDevices({});
}

void tst_Settings::cleanup()
{
    // Each case starts with a main window of its own, as the program does.
    for (const QString &name : {kQualifiedName, kMainWindowName}) {
        if (QWidget *open = platform::openWindow(name))
            open->close();
    }
    // Runs the deleteLater calls that closing queued, so the windows are really gone before the
    // fakes they may be connected to are destroyed, and before the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_controllers.clear();
    platform::clearSerialDevicesForTesting();
    m_messages.reset();
    m_home.reset();
}

Dialog *tst_Settings::openShown()
{
    // formSettings() returns the current dialog; while one exists, repeated calls give the same
    // pointer (see the Close case).
    Dialog *dialog = formSettings::formSettings();
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("settings dialog not exposed");
    return dialog;
}

// One row per named control; inBox means its parent is GroupBox1, and caption is the text it
// shows, compared by widget type in layout.
void tst_Settings::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inBox");
    QTest::addColumn<QRect>("place");  // in the dialog's own coordinates
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("GroupBox1") << "GroupBox1" << false << QRect(20, 20, 382, 192) << "Connection Type" << true;
    QTest::newRow("RadioGroup1") << "RadioGroup1" << true << QRect(40, 46, 172, 23) << "" << true;
    QTest::newRow("lblIPorPort") << "lblIPorPort" << true << QRect(40, 81, 75, 20) << "IP Address" << true;
    QTest::newRow("AntennaIP") << "AntennaIP" << true << QRect(127, 81, 138, 22) << "" << true;
    QTest::newRow("Label1") << "Label1" << true << QRect(40, 113, 75, 20) << "Port" << true;
    QTest::newRow("AntennaPort") << "AntennaPort" << true << QRect(127, 113, 80, 22) << "" << true;
    QTest::newRow("Label2") << "Label2" << true << QRect(40, 145, 75, 20) << "Serial Port" << true;
    // The device list and rate box start disabled because a first start stores link type 0, which
    // is Network.
    QTest::newRow("DevicesPopupMenu") << "DevicesPopupMenu" << true << QRect(127, 145, 255, 20) << "" << false;
    QTest::newRow("Label3") << "Label3" << true << QRect(40, 177, 75, 20) << "Baud Rate" << true;
    // Shows "9600" because row 0 is chosen when the stored rate is empty.
    QTest::newRow("cmbBaud") << "cmbBaud" << true << QRect(127, 177, 138, 20) << "9600" << false;
    QTest::newRow("ButtonSave") << "ButtonSave" << false << QRect(115, 287, 80, 20) << "Save" << true;
    QTest::newRow("ButtonClose") << "ButtonClose" << false << QRect(207, 287, 80, 20) << "Close" << true;
    QTest::newRow("Label4") << "Label4" << false << QRect(40, 231, 90, 20) << "Radio Address" << true;
    QTest::newRow("RadioIP") << "RadioIP" << false << QRect(142, 229, 204, 22) << "0.0.0.0" << true;
}

// Checks the dialog as it is built, without showing it, so geometry comes from construction and
// not from any layout pass.
void tst_Settings::layout()
{
    QFETCH(QString, name);
    QFETCH(bool, inBox);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);

    Dialog *dialog = formSettings::formSettings();
    auto *widget = qobject_cast<QWidget *>(dialog->control(name));
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), inBox ? static_cast<QWidget *>(dialog->GroupBox1()) : dialog);
    // mapTo converts to dialog coordinates even for children of the group box; AntennaIP, for
    // example, must sit at (127, 81) within the dialog.
    QCOMPARE(QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size()), place);
    QCOMPARE(widget->isEnabled(), enabled);

    // Widgets of none of these types keep an empty string, which is why RadioGroup1's row expects
    // "".
    QString shown;
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        shown = box->title();
    else if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    else if (auto *field = qobject_cast<QLineEdit *>(widget))
        shown = field->text();
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        shown = combo->currentText();
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        shown = button->text();
    QCOMPARE(shown, caption);
}

void tst_Settings::layoutShape()
{
    Dialog *dialog = openShown();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Settings"));
    // Minimum and maximum equal to the size make the window a fixed 422 x 340; having no parent
    // makes it a top-level window.
    QCOMPARE(dialog->size(), QSize(422, 340));
    QCOMPARE(dialog->minimumSize(), QSize(422, 340));
    QCOMPARE(dialog->maximumSize(), QSize(422, 340));
    QVERIFY(dialog->parentWidget() == nullptr);

    QStringList names;
    // controlList also holds DeviceListUpdator, a timer and not a widget, so it appears here but
    // has no row in layout_data.
    for (const platform::ControlInfo &info : dialog->controlList())
        names.append(info.name);
    QCOMPARE(names, QStringList({"GroupBox1", "RadioGroup1", "lblIPorPort", "AntennaIP", "Label1", "AntennaPort",
                                 "Label2", "DevicesPopupMenu", "Label3", "cmbBaud", "ButtonSave", "ButtonClose",
                                 "DeviceListUpdator", "Label4", "RadioIP"}));

    QCOMPARE(dialog->RadioGroup1()->choice(0)->text(), QStringLiteral("Network"));
    QCOMPARE(dialog->RadioGroup1()->choice(1)->text(), QStringLiteral("Serial"));
    QVERIFY(dialog->RadioGroup1()->choice(0)->x() < dialog->RadioGroup1()->choice(1)->x());

    // "9600" is both row 0 and row 8; row 0 is what an empty or unmatched stored rate shows, while
    // a stored "9600" selects row 8 (see baudAtOpening).
    QCOMPARE(rows(dialog->cmbBaud()),
             QStringList({"9600", "600", "1200", "1800", "2400", "3600", "4800", "7200", "9600", "14400", "19200",
                          "28800", "38400", "57600", "115200", "230400"}));

    // Neither button is a default or auto-default, so Return pressed in the dialog clicks neither
    // one (see returnAndEscapePressNeither).
    for (QPushButton *button : {dialog->ButtonSave(), dialog->ButtonClose()}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }

    for (QLabel *label : {dialog->lblIPorPort(), dialog->Label1(), dialog->Label2(), dialog->Label3(), dialog->Label4()})
        QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), platform::rgb(0x000000));
    for (QLineEdit *field : {dialog->AntennaIP(), dialog->AntennaPort(), dialog->RadioIP()}) {
        QCOMPARE(field->palette().color(QPalette::Active, QPalette::Base), platform::rgb(0xFFFFFF));
        QCOMPARE(field->palette().color(QPalette::Active, QPalette::Text), platform::rgb(0x000000));
        QVERIFY(field->hasFrame());
        QVERIFY(!field->isReadOnly());
        // Any length goes in; QLineEdit's own limit would cut it at 32,767 characters.
        const QString longText(40000, QLatin1Char('7'));
        field->setText(longText);
        QCOMPARE(field->text(), longText);
    }

    // The device list is polled every 500 ms for as long as the dialog lives, by a repeating timer
    // that belongs to the dialog.
    QCOMPARE(dialog->DeviceListUpdator()->interval(), 500);
    QVERIFY(!dialog->DeviceListUpdator()->isSingleShot());
    QVERIFY(dialog->DeviceListUpdator()->isActive());
    QCOMPARE(dialog->DeviceListUpdator()->Window(), dialog);
}

void tst_Settings::tabOrder()
{
    // Serial is stored so that the address and port fields open disabled.
    setKey(PrefKeys::AntennaComType, qint64(1));
    Dialog *dialog = openShown();
    // Keyboard focus only moves inside the active window, so the case waits for activation before
    // sending Tab.
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    dialog->RadioGroup1()->choice(1)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), dialog->RadioGroup1()->choice(1));
    // With "Serial" chosen the address and port are disabled and skipped.
    const QList<QWidget *> expected{dialog->DevicesPopupMenu(), dialog->cmbBaud(), dialog->ButtonSave(),
                                    dialog->ButtonClose(), dialog->RadioIP()};
    // Each Tab must land on the next expected widget in turn; after the radio choice the order is
    // device list, rate, Save, Close, radio address.
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void tst_Settings::firstOpening()
{
    // With an empty stored port, the dialog selects the last of two devices, index 1.
    setDevices({"ttyUSB0", "ttyUSB1"});
    Dialog *dialog = openShown();

    QCOMPARE(dialog->RadioGroup1()->selectedIndex(), 0);
    QCOMPARE(dialog->AntennaIP()->text(), QString());
    QCOMPARE(dialog->AntennaPort()->text(), QString());
    QCOMPARE(rows(dialog->DevicesPopupMenu()), QStringList({"ttyUSB0", "ttyUSB1"}));
    QCOMPARE(dialog->DevicesPopupMenu()->currentIndex(), 1);
    QCOMPARE(dialog->cmbBaud()->currentIndex(), 0);
    QCOMPARE(dialog->cmbBaud()->currentText(), QStringLiteral("9600"));
    QCOMPARE(dialog->RadioIP()->text(), QStringLiteral("0.0.0.0"));
    QVERIFY(dialog->AntennaIP()->isEnabled());
    QVERIFY(dialog->AntennaPort()->isEnabled());
    QVERIFY(!dialog->DevicesPopupMenu()->isEnabled());
    QVERIFY(!dialog->cmbBaud()->isEnabled());
}

// The stored rate must match a row's text exactly; an unmatched or empty value falls back to row
// 0, and "9600" selects row 8, not row 0.
void tst_Settings::baudAtOpening_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("row");

    QTest::newRow("9600 takes its ascending place") << "9600" << 8;
    QTest::newRow("115200") << "115200" << 14;
    QTest::newRow("600") << "600" << 1;
    QTest::newRow("unknown rate") << "1234" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("leading space is no match") << " 4800" << 0;
}

void tst_Settings::baudAtOpening()
{
    QFETCH(QString, saved);
    QFETCH(int, row);

    setKey(PrefKeys::AntennaSerialBaud, saved);
    Dialog *dialog = openShown();
    QCOMPARE(dialog->cmbBaud()->currentIndex(), row);
}

// A name that is not listed, or is empty, leaves the last row selected; a duplicated name selects
// its first row; with no devices the index is -1 and the text is empty.
void tst_Settings::serialPortAtOpening_data()
{
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");

    QTest::newRow("present") << QStringList{"ttyS0", "ttyUSB0", "ttyACM0"} << "ttyUSB0" << 1 << "ttyUSB0";
    QTest::newRow("first of it") << QStringList{"ttyUSB0", "ttyS0", "ttyACM0"} << "ttyUSB0" << 0 << "ttyUSB0";
    QTest::newRow("absent keeps the last") << QStringList{"ttyS0", "ttyUSB0"} << "ttyUSB7" << 1 << "ttyUSB0";
    QTest::newRow("empty keeps the last") << QStringList{"ttyS0", "ttyUSB0"} << "" << 1 << "ttyUSB0";
    QTest::newRow("duplicated name takes the first")
        << QStringList{"ttyS0", "ttyUSB0", "ttyUSB0", "ttyACM0"} << "ttyUSB0" << 1 << "ttyUSB0";
    QTest::newRow("no devices") << QStringList{} << "ttyUSB0" << -1 << "";
}

void tst_Settings::serialPortAtOpening()
{
    QFETCH(QStringList, devices);
    QFETCH(QString, saved);
    QFETCH(int, row);
    QFETCH(QString, shown);

    setDevices(devices);
    setKey(PrefKeys::AntennaSerialPort, saved);
    Dialog *dialog = openShown();
    // The list must show the devices exactly as registered, duplicates included.
    QCOMPARE(rows(dialog->DevicesPopupMenu()), devices);
    QCOMPARE(dialog->DevicesPopupMenu()->currentIndex(), row);
    QCOMPARE(dialog->DevicesPopupMenu()->currentText(), shown);
}

void tst_Settings::comTypeAtOpening_data()
{
    // The stored type is 64-bit, so the rows can reach values beyond int.
    QTest::addColumn<qint64>("comType");
    QTest::addColumn<int>("checked");  // the choice shown, -1 for none
    QTest::addColumn<bool>("networkEnabled");

    // 2^32 is 4294967296; cut down to 32 bits it would read as 0 (Network), and 2^32 + 1 would
    // read as 1 (Serial), so these rows show that neither choice is checked.
    const qint64 above32Bits = qint64(1) << 32;
    QTest::newRow("network") << qint64(0) << 0 << true;
    QTest::newRow("serial") << qint64(1) << 1 << false;
    // Not a choice of the group: nothing is checked, and like the link the controls read
    // any type but 0 as serial.
    QTest::newRow("unknown type") << qint64(2) << -1 << false;
    QTest::newRow("2^32 is not Network") << above32Bits << -1 << false;
    QTest::newRow("2^32 + 1 is not Serial") << above32Bits + 1 << -1 << false;
    QTest::newRow("negative") << qint64(-1) << -1 << false;
}

void tst_Settings::comTypeAtOpening()
{
    QFETCH(qint64, comType);
    QFETCH(int, checked);
    QFETCH(bool, networkEnabled);

    setKey(PrefKeys::AntennaComType, comType);
    Dialog *dialog = openShown();
    // selectedIndex must report the full stored number, even when it matches no choice.
    QCOMPARE(dialog->RadioGroup1()->selectedIndex(), comType);
    QCOMPARE(dialog->RadioGroup1()->choice(0)->isChecked(), checked == 0);
    QCOMPARE(dialog->RadioGroup1()->choice(1)->isChecked(), checked == 1);
    QCOMPARE(dialog->AntennaIP()->isEnabled(), networkEnabled);
    QCOMPARE(dialog->AntennaPort()->isEnabled(), networkEnabled);
    QCOMPARE(dialog->cmbBaud()->isEnabled(), !networkEnabled);
    QCOMPARE(dialog->DevicesPopupMenu()->isEnabled(), !networkEnabled);
    // The radio address and the labels stay enabled whatever the link type.
    QVERIFY(dialog->RadioIP()->isEnabled());
    QVERIFY(dialog->lblIPorPort()->isEnabled());
}

void tst_Settings::missingKeysReadAsEmpty()
{
    // A fresh store holds none of the dialog's keys.
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    setDevices({"ttyUSB0"});
    Dialog *dialog = openShown();
    QCOMPARE(dialog->AntennaIP()->text(), QString());
    QCOMPARE(dialog->AntennaPort()->text(), QString());
    QCOMPARE(dialog->RadioGroup1()->selectedIndex(), 0);
    QCOMPARE(dialog->DevicesPopupMenu()->currentText(), QStringLiteral("ttyUSB0"));
    QCOMPARE(dialog->cmbBaud()->currentIndex(), 0);
    QCOMPARE(dialog->RadioIP()->text(), QString());
}

// A click on Serial only enables and disables controls: the typed address and port stay in their
// fields, ready for a click back on Network.
void tst_Settings::switchingLinkTypeKeepsText()
{
    setKey(PrefKeys::AntennaIP, QStringLiteral("192.168.1.40"));
    setKey(PrefKeys::AntennaPort, QStringLiteral("4001"));
    Dialog *dialog = openShown();

    QTest::mouseClick(dialog->RadioGroup1()->choice(1), Qt::LeftButton);
    QCOMPARE(dialog->RadioGroup1()->selectedIndex(), 1);
    QVERIFY(!dialog->AntennaIP()->isEnabled());
    QVERIFY(!dialog->AntennaPort()->isEnabled());
    QVERIFY(dialog->cmbBaud()->isEnabled());
    QVERIFY(dialog->DevicesPopupMenu()->isEnabled());
    QVERIFY(dialog->lblIPorPort()->isEnabled());
    QVERIFY(dialog->RadioIP()->isEnabled());
    QCOMPARE(dialog->AntennaIP()->text(), QStringLiteral("192.168.1.40"));
    QCOMPARE(dialog->AntennaPort()->text(), QStringLiteral("4001"));

    QTest::mouseClick(dialog->RadioGroup1()->choice(0), Qt::LeftButton);
    QVERIFY(dialog->AntennaIP()->isEnabled());
    QVERIFY(dialog->AntennaPort()->isEnabled());
    QVERIFY(!dialog->cmbBaud()->isEnabled());
    QVERIFY(!dialog->DevicesPopupMenu()->isEnabled());
}

// QTRY_COMPARE waits through the 500 ms timer ticks until the rebuilt list appears.
void tst_Settings::deviceListFollowsTheSystem()
{
    setDevices({"ttyUSB0", "ttyUSB1"});
    Dialog *dialog = openShown();
    QComboBox *devices = dialog->DevicesPopupMenu();
    devices->setCurrentIndex(0);

    // A new device rebuilds the list and takes the user's choice away to the last row.
    platform::addSerialDeviceForTesting(QStringLiteral("ttyACM0"), QStringLiteral("/dev/null"));
    QTRY_COMPARE(rows(devices), QStringList({"ttyUSB0", "ttyUSB1", "ttyACM0"}));
    // Growing the list moves the selection to the new last row, away from the row 0 chosen above.
    QCOMPARE(devices->currentIndex(), 2);

    platform::removeSerialDeviceForTesting(QStringLiteral("ttyUSB1"));
    QTRY_COMPARE(rows(devices), QStringList({"ttyUSB0", "ttyACM0"}));
    // After the list shrinks, row 0 is the one expected.
    QCOMPARE(devices->currentIndex(), 0);

    // The last device gone: an empty list with nothing selected.
    setDevices({});
    QTRY_COMPARE(devices->count(), 0);
    QCOMPARE(devices->currentIndex(), -1);
    QCOMPARE(devices->currentText(), QString());

    platform::addSerialDeviceForTesting(QStringLiteral("ttyUSB3"), QStringLiteral("/dev/null"));
    QTRY_COMPARE(rows(devices), QStringList({"ttyUSB3"}));
    QCOMPARE(devices->currentIndex(), 0);
}

// The spy starts after the change, so two timeouts guarantee at least one full check has run on
// the new list before the rows are compared.
void tst_Settings::unchangedCountKeepsChoice()
{
    setDevices({"ttyUSB0", "ttyUSB1", "ttyUSB2"});
    Dialog *dialog = openShown();
    QComboBox *devices = dialog->DevicesPopupMenu();
    devices->setCurrentIndex(1);

    // Another device in place of one: only the count is compared, so nothing moves.
    setDevices({"ttyUSB0", "ttyUSB1", "ttyACM9"});
    QSignalSpy ticks(dialog->DeviceListUpdator(), &QTimer::timeout);
    QTRY_VERIFY(ticks.count() >= 2);
    QCOMPARE(rows(devices), QStringList({"ttyUSB0", "ttyUSB1", "ttyUSB2"}));
    QCOMPARE(devices->currentIndex(), 1);
}

// The flags start as values that fail the checks, so a case whose steps never run cannot pass.
void tst_Settings::returnAndEscapePressNeither()
{
    bool stayedOpen = false;
    int presses = -1;
    runModal([&](Dialog *dialog) {
        QSignalSpy save(dialog->ButtonSave(), &QPushButton::clicked);
        QSignalSpy close(dialog->ButtonClose(), &QPushButton::clicked);
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("settings dialog not active");
        // Return, Enter and Escape go to a text field and to each button in turn, then a final
        // Escape goes to the dialog itself.
        for (QWidget *focus : {static_cast<QWidget *>(dialog->AntennaIP()), static_cast<QWidget *>(dialog->ButtonSave()),
                               static_cast<QWidget *>(dialog->ButtonClose())}) {
            focus->setFocus();
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(focus, key);
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
        stayedOpen = dialog->isVisible();
        presses = save.count() + close.count();
        // A click on Close ends exec once the counts have been taken.
        dialog->ButtonClose()->click();
    });
    QVERIFY(stayedOpen);
    QCOMPARE(presses, 0);
}

void tst_Settings::closingStoresNothingAndReopensFresh_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Close button") << true;
    QTest::newRow("window close box") << false;
}

// The address, the link type and the radio address are all edited before closing, so a store that
// took any of them would fail the checks after exec.
void tst_Settings::closingStoresNothingAndReopensFresh()
{
    QFETCH(bool, byButton);

    setKey(PrefKeys::AntennaIP, QStringLiteral("10.0.0.5"));
    QPointer<Dialog> first;
    bool closed = false;
    runModal([&](Dialog *dialog) {
        first = dialog;
        dialog->AntennaIP()->setText(QStringLiteral("10.0.0.99"));
        QTest::mouseClick(dialog->RadioGroup1()->choice(1), Qt::LeftButton);
        dialog->RadioIP()->setText(QStringLiteral("10.0.0.7"));
        if (byButton)
            QTest::mouseClick(dialog->ButtonClose(), Qt::LeftButton);
        else
            dialog->close();
        closed = !dialog->isVisible();
    });
    QVERIFY(closed);
    // The QPointer turning null shows that closing destroys the dialog and does not just hide it.
    QVERIFY(first.isNull());
    QCOMPARE(key(PrefKeys::AntennaIP), PrefValue(QStringLiteral("10.0.0.5")));
    QCOMPARE(key(PrefKeys::AntennaComType), PrefValue(qint64(0)));
    QCOMPARE(key(PrefKeys::Radio), PrefValue(QStringLiteral("0.0.0.0")));

    // The next opening is a new dialog that reads the store again.
    setKey(PrefKeys::AntennaIP, QStringLiteral("10.0.0.6"));
    Dialog *second = formSettings::formSettings();
    QCOMPARE(second->AntennaIP()->text(), QStringLiteral("10.0.0.6"));
    QCOMPARE(second->RadioGroup1()->selectedIndex(), 0);
    // The second dialog reads the store afresh, and while it exists formSettings() keeps returning
    // it.
    QCOMPARE(formSettings::formSettings(), second);
}

// Each row gives the stored rate, the devices, whether Serial is clicked, the rows to pick, and
// the type, port and rate that must be saved.
void tst_Settings::saveStoresEveryKey_data()
{
    QTest::addColumn<QString>("savedBaud");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("chooseSerial");
    QTest::addColumn<int>("deviceRow");  // -1: leave the opening's choice
    QTest::addColumn<int>("baudRow");    // -1: leave the opening's choice
    QTest::addColumn<qint64>("comType");
    QTest::addColumn<QString>("serialPort");
    QTest::addColumn<QString>("baud");

    QTest::newRow("untouched lists after a first start")
        << "" << QStringList{"ttyS0", "ttyUSB0"} << false << -1 << -1 << qint64(0) << "ttyUSB0" << "9600";
    QTest::newRow("saved 9600 stays 9600")
        << "9600" << QStringList{"ttyS0", "ttyUSB0"} << false << -1 << -1 << qint64(0) << "ttyUSB0" << "9600";
    // 31250 matches no row, so row 0 is shown and "9600" is saved.
    QTest::newRow("unknown saved rate becomes 9600")
        << "31250" << QStringList{"ttyS0"} << false << -1 << -1 << qint64(0) << "ttyS0" << "9600";
    // Row 0 of the devices is ttyS0, and rate row 14 is "115200".
    QTest::newRow("serial with choices")
        << "9600" << QStringList{"ttyS0", "ttyUSB0"} << true << 0 << 14 << qint64(1) << "ttyS0" << "115200";
    // With no devices the saved port is empty; rate row 2 is "1200".
    QTest::newRow("no devices") << "" << QStringList{} << true << -1 << 2 << qint64(1) << "" << "1200";
}

void tst_Settings::saveStoresEveryKey()
{
    QFETCH(QString, savedBaud);
    QFETCH(QStringList, devices);
    QFETCH(bool, chooseSerial);
    QFETCH(int, deviceRow);
    QFETCH(int, baudRow);
    QFETCH(qint64, comType);
    QFETCH(QString, serialPort);
    QFETCH(QString, baud);

    setKey(PrefKeys::AntennaSerialBaud, savedBaud);
    setDevices(devices);
    bool closed = false;
    runModal([&](Dialog *dialog) {
        // Nothing is trimmed or checked: what the user typed is what is kept.
        QTest::keyClicks(dialog->AntennaIP(), QStringLiteral(" 192.168.1.40"));
        QTest::keyClicks(dialog->AntennaPort(), QStringLiteral("40x1"));
        dialog->RadioIP()->setText(QStringLiteral("192.168.1.50"));
        if (chooseSerial)
            QTest::mouseClick(dialog->RadioGroup1()->choice(1), Qt::LeftButton);
        if (deviceRow >= 0)
            dialog->DevicesPopupMenu()->setCurrentIndex(deviceRow);
        if (baudRow >= 0)
            dialog->cmbBaud()->setCurrentIndex(baudRow);
        QTest::mouseClick(dialog->ButtonSave(), Qt::LeftButton);
        closed = !dialog->isVisible();
    });
    QVERIFY(closed);
    // The serial rows may hear from the link that /dev/null is no port; that is not ours.
    QVERIFY(!m_messages->messages.contains(kSaveError));

    // Each expected value is checked both in the in-memory store and in the JSON written to the
    // preferences file.
    const QJsonObject saved = fileObject(m_home->prefsFile());
    const QList<QPair<QLatin1StringView, QJsonValue>> expected{
        {PrefKeys::AntennaIP, QStringLiteral(" 192.168.1.40")},
        {PrefKeys::AntennaPort, QStringLiteral("40x1")},
        {PrefKeys::AntennaComType, comType},
        {PrefKeys::AntennaSerialPort, serialPort},
        {PrefKeys::AntennaSerialBaud, baud},
        {PrefKeys::Radio, QStringLiteral("192.168.1.50")},
    };
    for (const auto &[name, value] : expected) {
        QCOMPARE(key(name), value);
        QCOMPARE(saved.value(QString(name)), value);
    }
    // The link type is a number in the file, the port and the rate stay texts.
    QVERIFY(saved.value(QString(PrefKeys::AntennaComType)).isDouble());
    QVERIFY(saved.value(QString(PrefKeys::AntennaSerialBaud)).isString());
}

void tst_Settings::saveKeepsTheStoredLinkTypeUnlessChosen_data()
{
    // Columns: the type stored before opening, the choice clicked (-1 for none), and the type that
    // must come out of the save.
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("chosen");  // -1: the choice is left alone
    QTest::addColumn<qint64>("saved");

    const qint64 above32Bits = qint64(1) << 32;
    QTest::newRow("2^32 left alone") << above32Bits << -1 << above32Bits;
    QTest::newRow("2^32 + 1 left alone") << above32Bits + 1 << -1 << above32Bits + 1;
    QTest::newRow("2 left alone") << qint64(2) << -1 << qint64(2);
    QTest::newRow("2^32, Network chosen") << above32Bits << 0 << qint64(0);
    QTest::newRow("2^32, Serial chosen") << above32Bits << 1 << qint64(1);
}

// Any type but 0 is serial to the link; writing back a cut-down index would move it to TCP.
void tst_Settings::saveKeepsTheStoredLinkTypeUnlessChosen()
{
    // The 2^32 rows show that a save keeps the full 64-bit type when no choice is clicked, and
    // writes plain 0 or 1 once one is.
    QFETCH(qint64, stored);
    QFETCH(int, chosen);
    QFETCH(qint64, saved);

    setKey(PrefKeys::AntennaComType, stored);
    bool closed = false;
    runModal([&](Dialog *dialog) {
        if (chosen >= 0)
            QTest::mouseClick(dialog->RadioGroup1()->choice(chosen), Qt::LeftButton);
        QTest::mouseClick(dialog->ButtonSave(), Qt::LeftButton);
        closed = !dialog->isVisible();
    });
    QVERIFY(closed);
    QVERIFY(!m_messages->messages.contains(kSaveError));
    QCOMPARE(key(PrefKeys::AntennaComType), PrefValue(saved));
    // The default of -7 matches no expected value, so a missing key fails instead of passing as 0.
    QCOMPARE(fileObject(m_home->prefsFile()).value(QString(PrefKeys::AntennaComType)).toInteger(-7), saved);
}

void tst_Settings::saveToALockedFileStillRestartsTheLink()
{
    // Saving first creates the file, so it exists before it is made read-only.
    QVERIFY(prefs().Save());
    const QByteArray before = readFile(m_home->prefsFile());
    // Owner and group may only read the file, so the next save cannot write it.
    QVERIFY(QFile::setPermissions(m_home->prefsFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    FakeController *controller = listeningController();
    QVERIFY(controller);

    bool closed = false;
    QStringList messagesWhileOpen;
    runModal([&](Dialog *dialog) {
        dialog->AntennaIP()->setText(controller->address());
        dialog->AntennaPort()->setText(QString::number(controller->port()));
        QTest::mouseClick(dialog->ButtonSave(), Qt::LeftButton);
        closed = !dialog->isVisible();
        // Taken while the dialog is open, so the list holds only what the Save click produced:
        // exactly one kSaveError.
        messagesWhileOpen = m_messages->messages;
    });
    QVERIFY(closed);
    QCOMPARE(messagesWhileOpen, QStringList{kSaveError});
    // Even though the write failed, the link must be restarted at the fake's address.
    QVERIFY(controller->waitForClient());
    // The file must still hold the bytes it had before the failed save.
    QCOMPARE(readFile(m_home->prefsFile()), before);
    // The new values wait in memory for a save that can go through.
    QCOMPARE(key(PrefKeys::AntennaIP), PrefValue(controller->address()));
    // The dialog must be closed and gone after the save, even though the write failed.
    QVERIFY(platform::openWindow(kQualifiedName) == nullptr);
}

// The main window opens before the fake is stored as the address, so the only connection the fake
// can see is the one opened by the dialog.
void tst_Settings::openingStartsTheStoredLinkAndCloseLeavesIt()
{
    // The window came up with no address, so it has no link yet.
    formMainWindow::formMainWindow();
    FakeController *controller = listeningController();
    QVERIFY(controller);
    pointAt(*controller);
    QVERIFY(!QFile::exists(m_home->prefsFile()));

    runModal([&](Dialog *dialog) {
        // The result is not checked here; hasClient and the connection count below check it once
        // exec returns.
        controller->waitForClient();
        QTest::mouseClick(dialog->ButtonClose(), Qt::LeftButton);
    });
    QVERIFY(controller->hasClient());
    QCOMPARE(controller->connections(), 1);
    // Opening and closing the dialog never creates the preferences file.
    QVERIFY(!QFile::exists(m_home->prefsFile()));
}

// The old fake is stored first, so the main window connects to it before the dialog opens.
void tst_Settings::saveMovesTheLinkToTheNewAddress()
{
    FakeController *oldController = listeningController();
    FakeController *newController = listeningController();
    QVERIFY(oldController && newController);
    pointAt(*oldController);
    formMainWindow::formMainWindow();
    QVERIFY(oldController->waitForClient());

    runModal([&](Dialog *dialog) {
        // Only the port changes: both fakes share an address and differ by port.
        dialog->AntennaPort()->setText(QString::number(newController->port()));
        QTest::mouseClick(dialog->ButtonSave(), Qt::LeftButton);
    });
    QVERIFY(newController->waitForClient());
    // QTRY_VERIFY waits for the old connection to drop.
    QTRY_VERIFY(!oldController->hasClient());
    // Each fake must see exactly one connection: the old one from the main window, the new one
    // from the save.
    QCOMPARE(oldController->connections(), 1);
    QCOMPARE(newController->connections(), 1);
    QCOMPARE(fileObject(m_home->prefsFile()).value(QString(PrefKeys::AntennaPort)).toString(),
             QString::number(newController->port()));
}

// QTEST_MAIN supplies main and the application object; including the moc output is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Settings)
#include "tst_settings.moc"
