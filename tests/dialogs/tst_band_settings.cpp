/*
 * Tests the band settings dialog: it lists ten bands with their stored frequencies shown in MHz
 * with three decimals, lets only the frequency column be edited, and on Save checks every row,
 * rounds each to whole kHz, stores and saves them, or refuses the whole set with one message. init
 * gives each test a fresh home, message recorder and store holding the first-run frequencies,
 * already saved to the file; cleanup deletes the dialogs a test opened, then the store, then the
 * home, in that order. Helpers read the store back as whole kHz, write it, read or set one column
 * of the list, and replay a double-click. The last test runs the main window against a fake
 * controller.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonValue>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <array>
#include <memory>

#include "dialogs/formBandSettings.h"
#include "main_window/formMainWindow.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/FakeController.h"
#include "support/TestEnv.h"

using Dialog = formBandSettings::Dialog;

namespace {

// The dialog's messages must match these texts exactly.
const QString BadFrequency =
    QStringLiteral("Enter a valid frequency greater than 0 and no more than 60 MHz for every band.");
const QString NotSaved = QStringLiteral("The band settings could not be saved.");

// The first-run band frequencies, 80 m to 6 m.
const QList<qint64> Defaults{3650, 5125, 7150, 10125, 14200, 18125, 21200, 24915, 28300, 50300};

// The keys the preferences file holds, in the dialog's row order.
const QStringList BandKeys{"Band80Frequency", "Band60Frequency", "Band40Frequency", "Band30Frequency",
                           "Band20Frequency", "Band17Frequency", "Band15Frequency", "Band12Frequency",
                           "Band10Frequency", "Band6Frequency"};

// Index of Band20Frequency in BandKeys.
constexpr int Row20m = 4;

// What the store holds under each band key, in band order; -1 for anything but a whole number.
QList<qint64> stored()
{
    // toInteger(-1) yields -1 for a fraction, a text or a missing key, so a text "7150" reads as
    // -1 here even though the dialog accepts it.
    QList<qint64> values;
    for (const QString &key : BandKeys)
        values.append(prefs()[key].value().toInteger(-1));
    return values;
}

void store(const QList<qint64> &values)
{
    // Writes numbers, not texts, under each band key in row order.
    for (int row = 0; row < values.size(); ++row)
        prefs()[BandKeys[row]] = QJsonValue(values[row]);
}

QStringList column(Dialog *dialog, int col)
{
    QStringList texts;
    QTreeWidget *list = dialog->BandList();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->text(col));
    return texts;
}

void setCell(Dialog *dialog, int row, const QString &text)
{
    // Sets the cell directly, as if an edit had already been committed, with no editor open.
    dialog->BandList()->topLevelItem(row)->setText(1, text);
}

// As the window system delivers it: a click, then the double-click.
void doubleClick(QTreeWidget *list, const QModelIndex &index)
{
    // The click comes first, then the double-click, then a release, in the order the window system
    // sends them.
    const QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

QList<qint64> with(QList<qint64> values, int row, qint64 kHz)
{
    values[row] = kHz;
    return values;
}

} // namespace

class tst_BandSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithStoredBandsInOrder();
    void onlyFrequenciesAreEditedInPlace();
    void accessorKeepsOneDialogUntilClosed();
    void savesRoundedWholeKHz_data();
    void savesRoundedWholeKHz();
    void refusesWholeSetForOneBadRow_data();
    void refusesWholeSetForOneBadRow();
    void storedOutOfRangeShownThenRefused();
    void storedValueReadAsTheBandButtonReadsIt_data();
    void storedValueReadAsTheBandButtonReadsIt();
    void unchangedRowsSaveTheirOwnValues_data();
    void unchangedRowsSaveTheirOwnValues();
    void openEditCountsAtSave();
    void leavingWithoutSaveStoresNothing_data();
    void leavingWithoutSaveStoresNothing();
    void modalSaveEndsExec();
    void editedFromTheKeyboard_data();
    void editedFromTheKeyboard();
    void failedSaveKeepsDialogAndStore();
    void unsavedValueReachesTheBandButton();

private:
    Dialog *open();
    bool blockPrefsFile();

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<MessageRecorder> m_messages;
    QList<QPointer<Dialog>> m_dialogs;
};

void tst_BandSettings::init()
{
    // The C locale shows frequencies with a dot, as in "14.200".
    QLocale::setDefault(QLocale::c());
    m_home = std::make_unique<TempHome>();
    m_messages = std::make_unique<MessageRecorder>();
    // Makes a new store, replacing the previous test's.
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    prefs().Load();
    // Stores the first-run frequencies and saves them, so the file exists for the tests that
    // compare its bytes.
    store(Defaults);
    QVERIFY(prefs().Save());
}

void tst_BandSettings::cleanup()
{
    // A QPointer gives null for a dialog already deleted, and deleting null does nothing.
    for (const auto &dialog : std::as_const(m_dialogs))
        delete dialog.data();
    m_dialogs.clear();
    m_messages.reset();
    // The store goes before the home, so it is released while its folder still exists.
    AppPreferences::Preferences.reset();
    m_home.reset();
    // Restores C after a row of unchangedRowsSaveTheirOwnValues has changed the locale.
    QLocale::setDefault(QLocale::c());
}

Dialog *tst_BandSettings::open()
{
    // The accessor returns the current dialog, making one when there is none.
    Dialog *dialog = formBandSettings::formBandSettings();
    m_dialogs.append(dialog);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        qWarning("band settings dialog never exposed");
    return dialog;
}

bool tst_BandSettings::blockPrefsFile()
{
    // Root ignores file permissions, so the file is blocked with a folder of its name.
    return QFile::remove(m_home->prefsFile()) && QDir().mkpath(m_home->prefsFile());
}

void tst_BandSettings::opensWithStoredBandsInOrder()
{
    Dialog *dialog = open();

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Band Settings"));
    // Minimum and maximum equal the size, so the dialog cannot be resized.
    QCOMPARE(dialog->size(), QSize(360, 272));
    QCOMPARE(dialog->minimumSize(), QSize(360, 272));
    QCOMPARE(dialog->maximumSize(), QSize(360, 272));
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->InstructionsLabel()->text(), QStringLiteral("Enter the frequency for each band in MHz."));
    QVERIFY(dialog->SaveButton()->isDefault());

    QTreeWidget *list = dialog->BandList();
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Band"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Frequency (MHz)"));
    QCOMPARE(list->toolTip(), QStringLiteral("Double-click a frequency to edit it."));
    QCOMPARE(list->columnWidth(0), 112);
    // The two columns together fill the list's visible width exactly.
    QCOMPARE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(!list->header()->sectionsMovable());

    QCOMPARE(column(dialog, 0), (QStringList{"80 m", "60 m", "40 m", "30 m", "20 m", "17 m", "15 m", "12 m",
                                             "10 m", "6 m"}));
    // Stored kHz shown as MHz with three decimals: 3650 becomes "3.650".
    QCOMPARE(column(dialog, 1), (QStringList{"3.650", "5.125", "7.150", "10.125", "14.200", "18.125", "21.200",
                                             "24.915", "28.300", "50.300"}));
}

void tst_BandSettings::onlyFrequenciesAreEditedInPlace()
{
    Dialog *dialog = open();
    QTreeWidget *list = dialog->BandList();

    // A double-click on the band label must open no editor.
    const QModelIndex label = list->model()->index(Row20m, 0);
    doubleClick(list, label);
    QVERIFY(!list->indexWidget(label));

    const QModelIndex frequency = list->model()->index(Row20m, 1);
    doubleClick(list, frequency);
    // A double-click on the frequency opens a line edit holding the shown text.
    auto *editor = qobject_cast<QLineEdit *>(list->indexWidget(frequency));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("14.200"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("14.074"));
    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_COMPARE(list->topLevelItem(Row20m)->text(1), QStringLiteral("14.074"));
    QCOMPARE(list->topLevelItem(Row20m)->text(0), QStringLiteral("20 m"));
    QCOMPARE(stored(), Defaults);  // nothing is stored before Save
}

void tst_BandSettings::accessorKeepsOneDialogUntilClosed()
{
    Dialog *dialog = open();
    QCOMPARE(formBandSettings::formBandSettings(), dialog);
    // implicitInstance holds the dialog that the accessor returns.
    QCOMPARE(dialog->implicitInstance.data(), dialog);

    dialog->CancelButton()->click();
    QVERIFY(!dialog->isVisible());
    Dialog *next = formBandSettings::formBandSettings();
    m_dialogs.append(next);
    // After Cancel the accessor makes a new dialog instead of returning the closed one.
    QVERIFY(next != dialog);
}

// kHz is the typed MHz times 1000, rounded: 14.2006 gives 14200.6, stored as 14201; 0.0006 gives
// 0.6, stored as 1.
void tst_BandSettings::savesRoundedWholeKHz_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<QString>("reopened");

    QTest::newRow("rounds down") << "14.2004" << qint64(14200) << "14.200";
    QTest::newRow("rounds up") << "14.2006" << qint64(14201) << "14.201";
    QTest::newRow("top bound") << "60" << qint64(60000) << "60.000";
    QTest::newRow("rounds to top bound") << "60.0004" << qint64(60000) << "60.000";
    QTest::newRow("bottom bound") << "0.001" << qint64(1) << "0.001";
    QTest::newRow("rounds to bottom bound") << "0.0006" << qint64(1) << "0.001";
}

void tst_BandSettings::savesRoundedWholeKHz()
{
    QFETCH(QString, typed);
    QFETCH(qint64, kHz);
    QFETCH(QString, reopened);

    QPointer<Dialog> dialog = open();
    setCell(dialog, Row20m, typed);
    dialog->SaveButton()->click();

    QCOMPARE(m_messages->messages, QStringList());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(stored(), with(Defaults, Row20m, kHz));
    QVERIFY(prefs()[BandKeys[Row20m]].value().isDouble());  // a number, not a text

    // The file holds it too: a fresh store reads it back.
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    // A fresh store reads the saved file back.
    QVERIFY(prefs().Load());
    QCOMPARE(stored(), with(Defaults, Row20m, kHz));

    Dialog *again = open();
    QVERIFY(again != dialog);
    // The reopened dialog shows the rounded stored kHz, not what was typed.
    QCOMPARE(again->BandList()->topLevelItem(Row20m)->text(1), reopened);
}

// Each row fails either as a number or against the range 1 to 60000 kHz after rounding; for
// example "0.0004" rounds to 0 kHz.
void tst_BandSettings::refusesWholeSetForOneBadRow_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("above 60 MHz") << "60.001";
    QTest::newRow("zero") << "0";
    QTest::newRow("rounds to zero") << "0.0004";
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("negative") << "-1";
    QTest::newRow("not a number") << "twenty";
    QTest::newRow("number and text") << "14.2 MHz";
    QTest::newRow("exponent too large") << "1e25";
    QTest::newRow("25 digits") << "1234567890123456789012345";
    QTest::newRow("overflows a double") << "1e400";
    QTest::newRow("infinity") << "inf";
    QTest::newRow("nan") << "nan";
}

void tst_BandSettings::refusesWholeSetForOneBadRow()
{
    QFETCH(QString, typed);

    Dialog *dialog = open();
    // Valid edits around the bad row 7 show that one bad row stops the whole set, and that every
    // cell keeps its typing.
    setCell(dialog, 0, QStringLiteral("3.7"));
    setCell(dialog, 7, typed);
    setCell(dialog, 9, QStringLiteral("50.1"));
    dialog->SaveButton()->click();

    QCOMPARE(m_messages->messages, QStringList{BadFrequency});
    QVERIFY(dialog->isVisible());
    QCOMPARE(stored(), Defaults);
    QCOMPARE(dialog->BandList()->topLevelItem(0)->text(1), QStringLiteral("3.7"));
    QCOMPARE(dialog->BandList()->topLevelItem(7)->text(1), typed);
    QCOMPARE(dialog->BandList()->topLevelItem(9)->text(1), QStringLiteral("50.1"));
    // A refused dialog stays open and stays the accessor's dialog.
    QCOMPARE(formBandSettings::formBandSettings(), dialog);
}

void tst_BandSettings::storedOutOfRangeShownThenRefused()
{
    // Out-of-range values already in the store are shown as they are: 0 as "0.000" and 70000 as
    // "70.000".
    store(with(with(Defaults, 0, 0), 9, 70000));
    Dialog *dialog = open();
    QCOMPARE(dialog->BandList()->topLevelItem(0)->text(1), QStringLiteral("0.000"));
    QCOMPARE(dialog->BandList()->topLevelItem(9)->text(1), QStringLiteral("70.000"));

    dialog->SaveButton()->click();
    QCOMPARE(m_messages->messages, QStringList{BadFrequency});
    QVERIFY(dialog->isVisible());

    setCell(dialog, 0, QStringLiteral("3.5"));
    dialog->SaveButton()->click();
    // Fixing one row while the other is still out of range is refused again.
    QCOMPARE(m_messages->messages, (QStringList{BadFrequency, BadFrequency}));
    QCOMPARE(stored(), with(with(Defaults, 0, 0), 9, 70000));

    setCell(dialog, 9, QStringLiteral("50.125"));
    dialog->SaveButton()->click();
    QCOMPARE(m_messages->messages.size(), 2);
    QVERIFY(!dialog->isVisible());
    // Once both rows are fixed, 3.5 and 50.125 store as 3500 and 50125 kHz, and no further message
    // is shown.
    QCOMPARE(stored(), with(with(Defaults, 0, 3500), 9, 50125));
}

// Only a whole number, or its digits in a text, greater than 0 is shown and saved; anything else
// shows "0.000".
void tst_BandSettings::storedValueReadAsTheBandButtonReadsIt_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("saves");

    // What the 40 m button would refuse shows as a missing key does, and Save refuses it.
    QTest::newRow("fraction") << QJsonValue(7.5) << "0.000" << false;
    QTest::newRow("fraction as text") << QJsonValue("7.5") << "0.000" << false;
    QTest::newRow("true") << QJsonValue(true) << "0.000" << false;
    QTest::newRow("word") << QJsonValue("fourteen") << "0.000" << false;
    QTest::newRow("zero") << QJsonValue(0) << "0.000" << false;
    QTest::newRow("negative whole number") << QJsonValue(-7150) << "0.000" << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "0.000" << false;
    QTest::newRow("whole number") << QJsonValue(7150) << "7.150" << true;
    QTest::newRow("whole number as text") << QJsonValue("7150") << "7.150" << true;
}

void tst_BandSettings::storedValueReadAsTheBandButtonReadsIt()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, shown);
    QFETCH(bool, saves);
    constexpr int Row40m = 2;
    // Assigning nothing at all takes the key out of the store.
    prefs()[BandKeys[Row40m]] = value;

    QPointer<Dialog> dialog = open();
    QCOMPARE(dialog->BandList()->topLevelItem(Row40m)->text(1), shown);
    dialog->SaveButton()->click();

    if (saves) {
        QCOMPARE(m_messages->messages, QStringList());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(stored(), Defaults);
        // The text "7150" is saved back as the number 7150.
        QVERIFY(prefs()[BandKeys[Row40m]].value().isDouble());  // a text becomes the number
        return;
    }
    QCOMPARE(m_messages->messages, QStringList{BadFrequency});
    QVERIFY(dialog->isVisible());
    // A refused save leaves the odd value in the store exactly as it was, with its own JSON type.
    QCOMPARE(prefs()[BandKeys[Row40m]].value(), value);

    setCell(dialog, Row40m, QStringLiteral("7.15"));
    dialog->SaveButton()->click();
    QCOMPARE(m_messages->messages.size(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(stored(), Defaults);
}

void tst_BandSettings::unchangedRowsSaveTheirOwnValues_data()
{
    // Locales whose decimal separator or digits differ from C; the shown texts must still read
    // back to their own values.
    QTest::addColumn<QLocale>("locale");

    QTest::newRow("C") << QLocale::c();
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
    QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland);
    QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt);
}

void tst_BandSettings::unchangedRowsSaveTheirOwnValues()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    // Values that a careless round trip would shift by a kHz.
    const QList<qint64> values{1, 999, 1001, 7074, 10136, 14074, 18100, 24915, 50313, 60000};
    store(values);

    QPointer<Dialog> dialog = open();
    dialog->SaveButton()->click();

    QCOMPARE(m_messages->messages, QStringList());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(stored(), values);
}

// Save must take the text of an editor that is still open: "14.3" stores 14300.
void tst_BandSettings::openEditCountsAtSave()
{
    Dialog *dialog = open();
    QTreeWidget *list = dialog->BandList();
    const QModelIndex frequency = list->model()->index(Row20m, 1);
    list->edit(frequency);
    auto *editor = qobject_cast<QLineEdit *>(list->indexWidget(frequency));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("14.3"));

    dialog->SaveButton()->click();  // no Return, no focus change: the editor is still open

    QCOMPARE(m_messages->messages, QStringList());
    QCOMPARE(stored(), with(Defaults, Row20m, 14300));
}

void tst_BandSettings::leavingWithoutSaveStoresNothing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("close button") << "close";
    QTest::newRow("Escape") << "escape";
}

// Cancel, the close button and Escape must store nothing, leave the file's bytes alone and show no
// message; the next dialog shows the stored 14.200.
void tst_BandSettings::leavingWithoutSaveStoresNothing()
{
    QFETCH(QString, how);
    QVERIFY(QFileInfo::exists(m_home->prefsFile()));
    const QByteArray before = readFile(m_home->prefsFile());

    Dialog *dialog = open();
    setCell(dialog, Row20m, QStringLiteral("14.3"));
    // Row 9's "99" would be refused on Save, so leaving must also skip the checks and their
    // message.
    setCell(dialog, 9, QStringLiteral("99"));
    if (how == QLatin1String("cancel"))
        dialog->CancelButton()->click();
    else if (how == QLatin1String("close"))
        QVERIFY(dialog->close());
    else
        QTest::keyClick(dialog->BandList(), Qt::Key_Escape);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_messages->messages, QStringList());
    QCOMPARE(stored(), Defaults);
    QCOMPARE(readFile(m_home->prefsFile()), before);

    Dialog *again = open();
    QVERIFY(again != dialog);
    QCOMPARE(again->BandList()->topLevelItem(Row20m)->text(1), QStringLiteral("14.200"));
}

void tst_BandSettings::modalSaveEndsExec()
{
    // Made but not shown; exec shows it modally and runs its own event loop.
    QPointer<Dialog> dialog = formBandSettings::formBandSettings();
    // A zero timer runs inside exec's loop, after the dialog is up.
    QTimer::singleShot(0, dialog, [&dialog] {
        setCell(dialog, Row20m, QStringLiteral("14.2006"));
        dialog->SaveButton()->click();
    });
    // A safety net so a dialog that refuses to close fails the test instead of hanging it.
    QTimer::singleShot(5000, dialog, [&dialog] { dialog->reject(); });

    // 14.2006 MHz rounds to 14201 kHz; a successful Save ends exec with Accepted.
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY(dialog.isNull());  // gone with its closing
    QCOMPARE(stored(), with(Defaults, Row20m, 14201));
}

// Each text is a key name that QKeySequence::fromString turns into a key code.
void tst_BandSettings::editedFromTheKeyboard_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<qint64>>("saved");

    // Down twice picks 40 m; the first Return closes the editor, the next one is Save's.
    QTest::newRow("Return saves the edit")
        << QStringList{"Down", "Down", "F2", "7", ".", "2", "Return", "Return"} << int(QDialog::Accepted)
        << with(Defaults, 2, 7200);
    // The first Return closes the editor with "7.2" in the cell; Escape then rejects the dialog,
    // so nothing is stored.
    QTest::newRow("Escape cancels the edit")
        << QStringList{"Down", "Down", "F2", "7", ".", "2", "Return", "Esc"} << int(QDialog::Rejected) << Defaults;
    // Escape in the editor drops "7.2", then Return saves the unchanged defaults.
    QTest::newRow("Escape in the editor drops the typing")
        << QStringList{"Down", "Down", "F2", "7", ".", "2", "Esc", "Return"} << int(QDialog::Accepted) << Defaults;
}

// Keys go in through the window, as the window system delivers them, to whatever has focus.
void tst_BandSettings::editedFromTheKeyboard()
{
#ifdef Q_OS_MACOS
    QSKIP("Return, not F2, opens the editor of a list there.");
#endif
    QFETCH(QStringList, keys);
    QFETCH(int, result);
    QFETCH(QList<qint64>, saved);

    QPointer<Dialog> dialog = formBandSettings::formBandSettings();
    bool timedOut = false;
    // keys is captured by value; the loop stops as soon as the dialog has closed.
    QTimer::singleShot(0, dialog, [&dialog, keys] {
        if (!QTest::qWaitForWindowActive(dialog))
            return;
        for (const QString &key : keys) {
            if (!dialog || !dialog->isVisible())
                return;
            // Sent to the window, the key goes to whichever widget has the focus; [0] takes the
            // first key of the sequence.
            QTest::keyClick(dialog->windowHandle(), QKeySequence::fromString(key)[0].key());
            // The delegate closes its editor on Return or Escape by a queued call.
            QCoreApplication::processEvents();
        }
    });
    // A safety net so a dialog that ignores the keys fails the test instead of hanging it.
    QTimer::singleShot(20000, dialog, [&dialog, &timedOut] {
        timedOut = true;
        dialog->reject();
    });

    QCOMPARE(dialog->exec(), result);
    // timedOut staying false shows that the keys, not the safety net, closed the dialog.
    QVERIFY(!timedOut);
    QCOMPARE(m_messages->messages, QStringList());
    QCOMPARE(stored(), saved);
}

void tst_BandSettings::failedSaveKeepsDialogAndStore()
{
    // With the file blocked, Save updates the store, but the file cannot be written.
    QVERIFY(blockPrefsFile());

    Dialog *dialog = open();
    setCell(dialog, Row20m, QStringLiteral("14.074"));
    dialog->SaveButton()->click();

    QCOMPARE(m_messages->messages, QStringList{NotSaved});
    QVERIFY(dialog->isVisible());
    QCOMPARE(formBandSettings::formBandSettings(), dialog);
    // The store keeps the new value even though the file refused it, and the dialog stays open.
    QCOMPARE(stored(), with(Defaults, Row20m, 14074));

    // Pressing Save again once the file can be written runs the whole sequence.
    QVERIFY(QDir(m_home->prefsFile()).removeRecursively());
    dialog->SaveButton()->click();
    // The message list is unchanged, so the second Save, which can now write the file, shows
    // nothing and closes the dialog.
    QCOMPARE(m_messages->messages, QStringList{NotSaved});
    QVERIFY(!dialog->isVisible());
    QVERIFY(QFile::exists(m_home->prefsFile()));
}

void tst_BandSettings::unsavedValueReachesTheBandButton()
{
    FakeController controller;
    QVERIFY(controller.listen());
    // Communication type 0, with the address and port pointing at the fake controller, makes the
    // main window connect to it.
    prefs()[PrefKeys::AntennaComType] = QJsonValue(qint64(0));
    prefs()[PrefKeys::AntennaIP] = controller.address();
    prefs()[PrefKeys::AntennaPort] = QString::number(controller.port());
    QPointer<formMainWindow::Window> window = formMainWindow::formMainWindow();
    QVERIFY(controller.waitForClient());
    // Commands wait for the controller's first report: 7.150, Normal.
    controller.send(QByteArray::fromHex("3F4100 0AE8F8 00 00 00 00 0D"));
    QTRY_VERIFY_WITH_TIMEOUT(window->hasReported(), 5000);

    // The band frequency now lives only in the store, because the file cannot take it.
    QVERIFY(blockPrefsFile());
    Dialog *dialog = open();
    setCell(dialog, Row20m, QStringLiteral("14.074"));
    dialog->SaveButton()->click();
    QCOMPARE(m_messages->messages, QStringList{NotSaved});
    // Cancel closes the dialog, yet the store still holds 14074 from the refused save.
    dialog->CancelButton()->click();

    window->bb20()->click();
    // 14074 kHz in 10-Hz units is 15 79 A8, Normal.
    const QByteArray frame = QByteArray::fromHex("40410015 79A8 00 00 31 00 0D");
    // The 20 m button must send the frequency held in the store, even though the file never took
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(controller.received().contains(frame), 5000);
    // The window was made with no parent, so the test deletes it here.
    delete window.data();
}

QTEST_MAIN(tst_BandSettings)
#include "tst_band_settings.moc"
