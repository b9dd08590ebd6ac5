/*
 * Tests the main window's lifecycle: its fields before and after it opens, the menu items and
 * handlers it shares through one menu bar, saving preferences from the quit action, and what
 * closing does to the radio socket. Every case opens its window through openWindow, which keeps it
 * in a QPointer so cleanup can delete it even after Qt has removed a closed one. init gives each
 * case a fresh temporary home, a message recorder and a radio preference switched off. cleanup
 * clears the opening hook, then tears these down in the reverse order.
 */
#include <QDialog>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/MainMenuBar.h"
#include "main_window/formMainWindow.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/TestEnv.h"

using formMainWindow::Window;

namespace {

// Gathers the fields under the same names the data rows use as tags, so the current tag picks the
// field to compare; for Antennabuffer only its pending bytes count.
QVariantMap stateOf(const Window *w)
{
    return {
        {QStringLiteral("CmdNbr"), w->CmdNbr},
        {QStringLiteral("Direction"), w->Direction},
        {QStringLiteral("RadioFreq"), w->RadioFreq},
        {QStringLiteral("Frequency"), w->Frequency},
        {QStringLiteral("NewDir"), w->NewDir},
        {QStringLiteral("Antennabuffer"), w->Antennabuffer.pending()},
        {QStringLiteral("TrackFlag"), w->TrackFlag},
        {QStringLiteral("tsAntennaLast"), w->tsAntennaLast},
    };
}

} // namespace

class tst_Lifecycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stateBeforeAndAfterOpening_data();
    void stateBeforeAndAfterOpening();
    void menuItemAccessors_data();
    void menuItemAccessors();
    void menuHandlers_data();
    void menuHandlers();
    void menuHandlersNeedAMainWindow();
    void quitSavesPreferences_data();
    void quitSavesPreferences();
    void closingLeavesAnUnconnectedRadioAlone();
    void closingDisconnectsAConnectedRadio();
    void closedWindowIsNotReturned();
    void menuBarOutlivesTheWindow();

private:
    Window *openWindow();

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<MessageRecorder> m_messages;
    // A QPointer turns null once Qt deletes the window, so deleting it in cleanup is harmless when
    // a case has already closed it.
    QPointer<Window> m_window;
};

void tst_Lifecycle::init()
{
    m_home = std::make_unique<TempHome>();
    m_messages = std::make_unique<MessageRecorder>();
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    // No radio link unless a case makes one itself.
    prefs()[PrefKeys::Radio] = QString(PrefKeys::RadioOff);
}

void tst_Lifecycle::cleanup()
{
    // Cleared first, because the hook captures a finished case's locals by reference and must not
    // run for a later window.
    formMainWindow::formMainWindow::setBeforeOpeningHookForTesting({});
    // The window goes first, while the recorder and the temporary home it was opened under still
    // exist.
    delete m_window;
    m_messages.reset();
    m_home.reset();
}

Window *tst_Lifecycle::openWindow()
{
    // The same call returns a window that is already open, as closedWindowIsNotReturned checks, so
    // calling it twice gives one window.
    m_window = formMainWindow::formMainWindow();
    return m_window;
}

void tst_Lifecycle::stateBeforeAndAfterOpening_data()
{
    QTest::addColumn<QVariant>("beforeOpening");
    QTest::addColumn<QVariant>("afterOpening");

    // Each row's tag names a stateOf field; the columns give what it must read inside the opening
    // hook and once opening has returned.
    QTest::newRow("CmdNbr") << QVariant(qint64(0)) << QVariant(qint64(0));
    QTest::newRow("Direction") << QVariant(QString()) << QVariant(QString());
    QTest::newRow("RadioFreq") << QVariant(qint64(0)) << QVariant(qint64(0));
    QTest::newRow("Frequency") << QVariant(qint64(0)) << QVariant(qint64(0));
    QTest::newRow("NewDir") << QVariant(QString()) << QVariant(QString());
    QTest::newRow("Antennabuffer") << QVariant(QByteArray()) << QVariant(QByteArray());
    QTest::newRow("TrackFlag") << QVariant(qint64(-1)) << QVariant(qint64(-1));
    // The opening stamp, in local time, so the link shows stale until the controller answers.
    QTest::newRow("tsAntennaLast") << QVariant(QDateTime())
                                   << QVariant(QDateTime(QDate(1970, 1, 1), QTime(1, 1, 1), Qt::LocalTime));
}

void tst_Lifecycle::stateBeforeAndAfterOpening()
{
    QFETCH(QVariant, beforeOpening);
    QFETCH(QVariant, afterOpening);
    const QString field = QString::fromLatin1(QTest::currentDataTag());

    QVariantMap before;
    int controlsAtOpening = 0;
    QWidget *barAtOpening = nullptr;
    // The hook runs during opening, so it records the state the opening handler starts from, the
    // number of controls built by then, and the menu widget already set.
    formMainWindow::formMainWindow::setBeforeOpeningHookForTesting([&](Window *w) {
        before = stateOf(w);
        controlsAtOpening = int(w->controlList().size());
        barAtOpening = w->menuWidget();
    });
    Window *w = openWindow();

    QCOMPARE(before.value(field), beforeOpening);
    QCOMPARE(stateOf(w).value(field), afterOpening);
    // QDateTime equality compares instants, so a stamp of the same moment in another spec would
    // still pass; the spec is checked on its own.
    if (afterOpening.typeId() == QMetaType::QDateTime)
        QCOMPARE(w->tsAntennaLast.timeSpec(), Qt::LocalTime);
    // The opening handler finds the whole panel built.
    QVERIFY(controlsAtOpening >= 30);
    // The window's bar is the shared one from MainMenuBar(), not a bar of its own.
    QCOMPARE(barAtOpening, static_cast<QWidget *>(MainMenuBar()));
    QVERIFY(w->isVisible());
}

void tst_Lifecycle::menuItemAccessors_data()
{
    // A column of member-function pointers lets one body check every accessor, each row's tag
    // giving the expected object name.
    QTest::addColumn<QAction *(Window::*)() const>("accessor");

    QTest::newRow("HelpMenu") << &Window::HelpMenu;
    QTest::newRow("EditMenu") << &Window::EditMenu;
    QTest::newRow("EditSelectAll") << &Window::EditSelectAll;
    QTest::newRow("EditSeparator2") << &Window::EditSeparator2;
    QTest::newRow("EditClear") << &Window::EditClear;
    QTest::newRow("EditPaste") << &Window::EditPaste;
    QTest::newRow("EditCopy") << &Window::EditCopy;
    QTest::newRow("EditCut") << &Window::EditCut;
    QTest::newRow("EditSeparator1") << &Window::EditSeparator1;
    QTest::newRow("EditUndo") << &Window::EditUndo;
    QTest::newRow("FileMenu") << &Window::FileMenu;
    QTest::newRow("FileQuit") << &Window::FileQuit;
    QTest::newRow("FileBandSettings") << &Window::FileBandSettings;
    QTest::newRow("FileSettings") << &Window::FileSettings;
}

void tst_Lifecycle::menuItemAccessors()
{
    using Accessor = QAction *(Window::*)() const;
    QFETCH(Accessor, accessor);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    Window *w = openWindow();

    QAction *item = (w->*accessor)();
    QVERIFY(item);
    const QMenu *menu = item->menu<QMenu *>();
    // An item that opens a submenu carries its name on the QMenu, a plain item on the action
    // itself.
    QCOMPARE(menu ? menu->objectName() : item->objectName(), name);

    // It is the item of the window's bar, which is the shared one.
    QList<QAction *> reachable = MainMenuBar()->actions();
    // An index loop, because the list grows while it runs: each submenu's actions are appended and
    // then searched in turn, so items at any depth are reached.
    for (int i = 0; i < reachable.size(); ++i) {
        if (QMenu *sub = reachable.at(i)->menu<QMenu *>())
            reachable.append(sub->actions());
    }
    QVERIFY(reachable.contains(item));
}

void tst_Lifecycle::menuHandlers_data()
{
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("dialog");  // the class of the dialog the item shows, or none
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("closeButton");  // the dialog's own button that closes it

    // The store has not been loaded, so it cannot save.
    QTest::newRow("FileQuit") << true << QStringList{"Error Saving Preferences!"} << QString() << QString()
                              << QString();
    QTest::newRow("FileSettings") << true << QStringList() << "formSettings::formSettings" << "Settings"
                                  << "ButtonClose";
    QTest::newRow("FileBandSettings") << true << QStringList() << "formBandSettings::formBandSettings"
                                      << "Band Settings" << "CancelButton";
    // HelpMenu has no handler, so choosing it must return false and show nothing.
    QTest::newRow("HelpMenu") << false << QStringList() << QString() << QString() << QString();
}

void tst_Lifecycle::menuHandlers()
{
    QFETCH(bool, handled);
    QFETCH(QStringList, messages);
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    QFETCH(QString, closeButton);
    openWindow();
    // Snapshots every key of firstStart as currently stored; comparing the snapshots before and
    // after shows that no handler changed a stored value.
    const auto store = [] {
        QJsonObject values;
        for (const QString &key : firstStart().keys())
            values.insert(key, prefs()[key].value());
        return values;
    };
    const QJsonObject before = store();

    // A dialog the item shows is modal: note it and close it from inside its loop. The
    // context ends with the row, so a call that never ran cannot reach the next row.
    QPointer<QDialog> shown;
    QString shownClass;
    QString shownTitle;
    bool modal = false;
    bool closed = false;
    // Both timers are parented to this object, so they die with the row even if they never fired.
    QObject rowContext;
    if (!dialog.isEmpty()) {
        // A zero-delay timer first fires inside the dialog's own modal loop, since the call below
        // blocks until that dialog closes.
        QTimer::singleShot(0, &rowContext, [&] {
            shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!shown)
                return;
            shownClass = QString::fromLatin1(shown->metaObject()->className());
            shownTitle = shown->windowTitle();
            // Modal and without a parent widget, that is, application-modal and free-standing.
            modal = shown->isModal() && !shown->parentWidget();
            if (auto *button = shown->findChild<QPushButton *>(closeButton)) {
                QTest::mouseClick(button, Qt::LeftButton);
                closed = true;
            }
        });
        // Should the dialog stay open, the row fails instead of hanging the run.
        QTimer::singleShot(5000, &rowContext, [] {
            if (QWidget *stuck = QApplication::activeModalWidget())
                stuck->close();
        });
    }

    // Blocks while a dialog runs, so the checks after it see what the timers recorded.
    QCOMPARE(platform::chooseMenuItem(QString::fromLatin1(QTest::currentDataTag())), handled);
    QCOMPARE(m_messages->messages, messages);
    if (!dialog.isEmpty()) {
        QCOMPARE(shownClass, dialog);
        QCOMPARE(shownTitle, title);
        QVERIFY(modal);
        QVERIFY(closed);
        QVERIFY(shown.isNull());  // the call returned only once the dialog had closed
    }
    QCOMPARE(store(), before);
}

void tst_Lifecycle::menuHandlersNeedAMainWindow()
{
    Window *w = openWindow();
    QObject notAWindow;
    // Installing handlers on an object that is not a main window throws TypeMismatch.
    QVERIFY_THROWS_EXCEPTION(platform::TypeMismatch, w->AddMenuHandlers(&notAWindow));
}

void tst_Lifecycle::quitSavesPreferences_data()
{
    QTest::addColumn<bool>("loadFirst");
    QTest::addColumn<QStringList>("messages");

    // Without a Load the store cannot save, so the action reports the error message.
    QTest::newRow("save fails") << false << QStringList{"Error Saving Preferences!"};
    QTest::newRow("save succeeds") << true << QStringList();
}

void tst_Lifecycle::quitSavesPreferences()
{
    QFETCH(bool, loadFirst);
    QFETCH(QStringList, messages);
    Window *w = openWindow();
    if (loadFirst) {
        // Loading and saving once proves the store can write before the quit action is tried.
        prefs().Load();
        QVERIFY(prefs().Save());
    }
    // Set after any load, so only a save made by FileQuit_Action can put this address into the
    // file.
    prefs()[PrefKeys::AntennaIP] = QStringLiteral("192.168.1.40");

    QVERIFY(w->FileQuit_Action());
    QCOMPARE(m_messages->messages, messages);
    // The action quits nothing itself, and the store keeps its values either way.
    QVERIFY(w->isVisible());
    QCOMPARE(prefs()[PrefKeys::AntennaIP].text(), QStringLiteral("192.168.1.40"));
    if (loadFirst) {
        // The prefs file in the temporary home holds the new address only if the action saved it.
        QVERIFY(readFile(m_home->prefsFile()).contains("192.168.1.40"));
    }
}

void tst_Lifecycle::closingLeavesAnUnconnectedRadioAlone()
{
    Window *w = openWindow();
    QTcpSocket *radio = w->Radio();
    QCOMPARE(radio->state(), QAbstractSocket::UnconnectedState);
    // A spy that records no state change shows close left the unconnected socket untouched.
    QSignalSpy states(radio, &QAbstractSocket::stateChanged);
    QVERIFY(w->close());
    QCOMPARE(states.count(), 0);
}

void tst_Lifecycle::closingDisconnectsAConnectedRadio()
{
    Window *w = openWindow();
    QTcpSocket *radio = w->Radio();

    QTcpServer fakeRadio;
    // Port 0 lets the system choose a free port, read back through serverPort.
    QVERIFY(fakeRadio.listen(QHostAddress::LocalHost, 0));
    radio->connectToHost(QHostAddress::LocalHost, fakeRadio.serverPort());
    QTRY_COMPARE(radio->state(), QAbstractSocket::ConnectedState);
    // The event loop above has already accepted it; waiting for another would time out.
    QTRY_VERIFY(fakeRadio.hasPendingConnections());
    QTcpSocket *peer = fakeRadio.nextPendingConnection();
    QVERIFY(peer);

    QSignalSpy disconnected(radio, &QAbstractSocket::disconnected);
    QSignalSpy peerDisconnected(peer, &QAbstractSocket::disconnected);
    QVERIFY(w->close());
    // The peer seeing the disconnect shows close ended the connection from the window's side.
    QTRY_COMPARE(peerDisconnected.count(), 1);
    QCOMPARE(disconnected.count(), 1);
}

void tst_Lifecycle::closedWindowIsNotReturned()
{
    QPointer<Window> first = openWindow();
    // While the first window is open, asking again returns that same window.
    QCOMPARE(formMainWindow::formMainWindow(), first.data());
    QVERIFY(first->close());

    // Closed, even while Qt has not yet deleted it.
    QPointer<Window> second = formMainWindow::formMainWindow();
    // Closing must be enough for a new window to be made, before Qt has deleted the old one.
    QVERIFY(second != first);
    QTRY_VERIFY(first.isNull());
    // Handed to m_window so cleanup deletes the second window; the first is already gone.
    m_window = second;
}

void tst_Lifecycle::menuBarOutlivesTheWindow()
{
    // The elaborated name is needed because MainMenuBar also names the function returning the bar.
    QPointer<class MainMenuBar> bar = MainMenuBar();
    const int items = int(bar->actions().size());
    QVERIFY(items > 0);

    QPointer<Window> w = openWindow();
    QCOMPARE(w->menuWidget(), static_cast<QWidget *>(bar.data()));
    delete w;
    QVERIFY(bar);
    // Processing events once lets any deletion posted while the window was destroyed run before
    // the bar is checked again.
    QTest::qWait(0);
    QVERIFY(bar);
    QCOMPARE(MainMenuBar(), bar.data());
    QCOMPARE(int(bar->actions().size()), items);

    // The next window gets the same bar, with its items.
    Window *next = openWindow();
    QCOMPARE(next->menuWidget(), static_cast<QWidget *>(bar.data()));
    // The next window's FileQuit item is still found on the surviving bar.
    QVERIFY(next->FileQuit());
}

QTEST_MAIN(tst_Lifecycle)
#include "tst_lifecycle.moc"
