/*
 * Checks the application's shared menu bar: that every call returns one bar, that its three
 * top-level menus hold the expected items in the expected order with their captions, shortcuts and
 * roles, and that the Edit items act on whichever line edit held the keyboard focus. Items are
 * looked up by object name through MainMenuBar()->item, and each is compared with the action at
 * its place in its menu, so the items_data table also fixes the order. The edit tests build a
 * window with a field and a button, set up text, selection and clipboard, trigger one item and
 * then check all three.
 */
#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "app/MainMenuBar.h"

// Each _data slot fills the table that QtTest runs the slot of the same name against, once per
// row.
class tst_MenuBar : public QObject
{
    Q_OBJECT

private slots:
    void sharedBar();
    void topLevelMenus();
    void items_data();
    void items();
    void editItemsActOnFocusedField_data();
    void editItemsActOnFocusedField();
    void choosingFromTheOpenMenuKeepsTheField();
};

// A second call must return the same pointer, so every window shares one bar.
void tst_MenuBar::sharedBar()
{
    // The `class` keyword is needed here because MainMenuBar names both the type and the function
    // that returns the shared bar.
    class MainMenuBar *bar = MainMenuBar();
    QVERIFY(bar);
    QCOMPARE(MainMenuBar(), bar);
    // Exactly one match per name, so a lookup by object name can never reach a second action of
    // that name.
    for (const char *name : {"FileSettings", "FileBandSettings", "FileQuit", "EditUndo", "EditSelectAll"})
        QCOMPARE(bar->findChildren<QAction *>(QLatin1String(name)).size(), 1);
}

void tst_MenuBar::topLevelMenus()
{
    // A menu bar's actions are its top-level menus, in the order they are shown.
    const QList<QAction *> top = MainMenuBar()->actions();
    QCOMPARE(top.size(), 3);
    const QStringList names{"FileMenu", "EditMenu", "HelpMenu"};
    const QStringList captions{"&File", "&Edit", "&Help"};
    // The counts include separators: Edit's eight are six commands and two separator lines.
    const QList<int> counts{3, 8, 0};
    for (int i = 0; i < top.size(); ++i) {
        QCOMPARE(top[i]->objectName(), names[i]);
        QCOMPARE(top[i]->text(), captions[i]);
        QCOMPARE(top[i], MainMenuBar()->item(names[i]));
        QVERIFY(top[i]->menu());
        QCOMPARE(top[i]->menu()->actions().size(), counts[i]);
        // Top-level entries carry no shortcut; their keyboard access comes from the & in the
        // captions.
        QVERIFY(top[i]->shortcut().isEmpty());
    }
}

// Position is the item's index among its menu's actions, separators included, so EditCut at 2
// follows EditUndo at 0 and EditSeparator1 at 1.
void tst_MenuBar::items_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");  // Qt's Ctrl is the Mac's Cmd
    QTest::addColumn<bool>("separator");

    // A default QKeySequence is empty, so these rows fail if the item has any shortcut at all.
    const QKeySequence none;
    QTest::newRow("FileSettings") << "FileSettings" << "FileMenu" << 0 << "Settings" << none << false;
    QTest::newRow("FileBandSettings") << "FileBandSettings" << "FileMenu" << 1 << "Band Settings" << none << false;
    QTest::newRow("FileQuit") << "FileQuit" << "FileMenu" << 2 << "&Quit" << QKeySequence("Ctrl+Q") << false;
    QTest::newRow("EditUndo") << "EditUndo" << "EditMenu" << 0 << "&Undo" << QKeySequence("Ctrl+Z") << false;
    // The "-" in separator rows is never compared: items() expects empty text for them.
    QTest::newRow("EditSeparator1") << "EditSeparator1" << "EditMenu" << 1 << "-" << none << true;
    QTest::newRow("EditCut") << "EditCut" << "EditMenu" << 2 << "Cu&t" << QKeySequence("Ctrl+X") << false;
    QTest::newRow("EditCopy") << "EditCopy" << "EditMenu" << 3 << "&Copy" << QKeySequence("Ctrl+C") << false;
    QTest::newRow("EditPaste") << "EditPaste" << "EditMenu" << 4 << "&Paste" << QKeySequence("Ctrl+V") << false;
    QTest::newRow("EditClear") << "EditClear" << "EditMenu" << 5 << "&Delete" << none << false;
    QTest::newRow("EditSeparator2") << "EditSeparator2" << "EditMenu" << 6 << "-" << none << true;
    QTest::newRow("EditSelectAll") << "EditSelectAll" << "EditMenu" << 7 << "Select &All" << QKeySequence("Ctrl+A")
                                   << false;
}

void tst_MenuBar::items()
{
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, separator);

    QAction *item = MainMenuBar()->item(name);
    QVERIFY(item);
    // Comparing with the action found at that position checks both which menu holds the item and
    // where it sits.
    QCOMPARE(MainMenuBar()->item(menu)->menu()->actions().at(position), item);
    // A separator is drawn as a line, with no text that a style could show as a title.
    QCOMPARE(item->text(), separator ? QString() : caption);
    QCOMPARE(item->shortcut(), shortcut);
    QCOMPARE(item->isSeparator(), separator);
    QVERIFY(item->isVisible());
    QVERIFY(item->isEnabled());
    // Only FileQuit carries QuitRole, which on macOS moves it into the application menu; NoRole
    // keeps every other item where the table puts it.
    QCOMPARE(item->menuRole(), name == QLatin1String("FileQuit") ? QAction::QuitRole : QAction::NoRole);
}

// The field starts as "14.175" and the clipboard as "7.1". For "cut", selecting 3 characters from
// 0 takes "14." to the clipboard and leaves "175" in the field.
void tst_MenuBar::editItemsActOnFocusedField_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("fieldFocused");  // otherwise a button holds the focus
    QTest::addColumn<QString>("typed");      // typed at the end of "14.175" before the item is chosen
    QTest::addColumn<int>("selectionStart"); // -1: nothing selected
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("text");       // the field afterwards
    QTest::addColumn<QString>("clipboard");  // the clipboard afterwards; it starts as "7.1"
    QTest::addColumn<QString>("selected");   // the field's selection afterwards

    // Typing "9" makes "14.1759"; Undo takes the typing back and leaves the clipboard alone.
    QTest::newRow("undo typing") << "EditUndo" << false << true << "9" << -1 << 0 << "14.175" << "7.1" << "";
    QTest::newRow("cut") << "EditCut" << false << true << "" << 0 << 3 << "175" << "14." << "";
    QTest::newRow("copy") << "EditCopy" << false << true << "" << 3 << 3 << "14.175" << "175" << "175";
    QTest::newRow("paste over selection") << "EditPaste" << false << true << "" << 0 << 6 << "7.1" << "7.1" << "";
    // Deleting 4 characters from 2 removes ".175", leaving "14"; Delete does not touch the
    // clipboard.
    QTest::newRow("delete selection") << "EditClear" << false << true << "" << 2 << 4 << "14" << "7.1" << "";
    // The cursor stands before "14.175" with nothing selected: nothing to take.
    QTest::newRow("cut, nothing selected") << "EditCut" << false << true << "" << 0 << 0 << "14.175" << "7.1" << "";
    QTest::newRow("delete, nothing selected") << "EditClear" << false << true << "" << 0 << 0 << "14.175" << "7.1" << "";
    QTest::newRow("select all") << "EditSelectAll" << false << true << "" << -1 << 0 << "14.175" << "7.1"
                                << "14.175";
    // In a read-only field cut and paste leave text, clipboard and selection as they were, while
    // copy still puts "14." on the clipboard.
    QTest::newRow("read-only: cut changes nothing")
        << "EditCut" << true << true << "" << 0 << 3 << "14.175" << "7.1" << "14.";
    QTest::newRow("read-only: copy") << "EditCopy" << true << true << "" << 0 << 3 << "14.175" << "14." << "14.";
    QTest::newRow("read-only: paste changes nothing")
        << "EditPaste" << true << true << "" << 0 << 6 << "14.175" << "7.1" << "14.175";
    QTest::newRow("read-only: delete changes nothing")
        << "EditClear" << true << true << "" << 0 << 6 << "14.175" << "7.1" << "14.175";
    // With the button holding the focus, Paste must not reach the field.
    QTest::newRow("no field focused") << "EditPaste" << false << false << "" << 0 << 6 << "14.175" << "7.1" << "";
}

void tst_MenuBar::editItemsActOnFocusedField()
{
    QFETCH(QString, item);
    QFETCH(bool, readOnly);
    QFETCH(bool, fieldFocused);
    QFETCH(QString, typed);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    QFETCH(QString, selected);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(QStringLiteral("14.175"));
    auto *button = new QPushButton(QStringLiteral("Go"));
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // Moves the cursor to the end without selecting, so typed text lands after "14.175".
    field->end(false);
    QTest::keyClicks(field, typed);
    // Set after the typing so that key clicks can still insert text before the field turns
    // read-only.
    field->setReadOnly(readOnly);
    // -1 leaves the selection as typing left it, which is none.
    if (selectionStart >= 0)
        field->setSelection(selectionStart, selectionLength);
    if (!fieldFocused) {
        button->setFocus();
        // QTRY waits because focus moves through events, not at once.
        QTRY_COMPARE(QApplication::focusWidget(), button);
    }
    // Set last so every row starts from the same clipboard, whatever the earlier steps did.
    QGuiApplication::clipboard()->setText(QStringLiteral("7.1"));

    // trigger() runs the item as choosing it would, without opening any menu.
    MainMenuBar()->item(item)->trigger();

    QCOMPARE(field->text(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(field->selectedText(), selected);
}

// The menu pops up over the window and takes the keyboard; the item must still reach the
// field that had the focus before.
void tst_MenuBar::choosingFromTheOpenMenuKeepsTheField()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(QStringLiteral("14.175"));
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    QMenu *edit = MainMenuBar()->item(QStringLiteral("EditMenu"))->menu();
    // Opens the Edit menu at the window's top-left corner, in screen coordinates.
    edit->popup(window.mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY(edit->isVisible());
    // A is the mnemonic of Select &All, so the key both chooses the item and closes the menu.
    QTest::keyClick(edit, Qt::Key_A);  // Select &All
    QTRY_VERIFY(!edit->isVisible());

    // The whole text selected shows the item reached the field that was focused before the menu
    // took the keyboard.
    QCOMPARE(field->selectedText(), QStringLiteral("14.175"));
}

// Builds main: it makes the application object and runs every private slot in order.
QTEST_MAIN(tst_MenuBar)
#include "tst_menubar.moc"
