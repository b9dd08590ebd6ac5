#include "main_window/formMainWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/MainMenuBar.h"
#include "dialogs/formBandSettings.h"
#include "dialogs/formSettings.h"
#include "platform/Menus.h"
#include "platform/Messages.h"
#include "prefs/Prefs.h"

namespace formMainWindow {

namespace {

std::function<void(class formMainWindow *)> &beforeOpeningHook()
{
    static std::function<void(class formMainWindow *)> hook;
    return hook;
}

// The window opens in the middle of the main screen.
void centreOnMainScreen(QWidget *window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

formMainWindow::formMainWindow() : QMainWindow(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers(this);
    if (beforeOpeningHook())
        beforeOpeningHook()(this);
    Event_Opening();
    centreOnMainScreen(this);
    show();
}

formMainWindow::~formMainWindow()
{
    // The bar is the program's one instance and outlives every window; Qt would delete it
    // along with the window that holds it.
    QWidget *bar = menuWidget();
    if (bar && bar == ::MainMenuBar())
        bar->setParent(nullptr);
}

void formMainWindow::closeEvent(QCloseEvent *event)
{
    Event_Closing();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        platform::windowClosed(this);
}

void formMainWindow::setBeforeOpeningHookForTesting(std::function<void(formMainWindow *)> hook)
{
    beforeOpeningHook() = std::move(hook);
}

QAction *formMainWindow::menuItem(const QString &name) const
{
    // menuWidget, unlike menuBar, never makes a bar of its own.
    auto *bar = qobject_cast<class MainMenuBar *>(menuWidget());
    return bar ? bar->item(name) : nullptr;
}
QAction *formMainWindow::HelpMenu() const { return menuItem(QStringLiteral("HelpMenu")); }
QAction *formMainWindow::EditMenu() const { return menuItem(QStringLiteral("EditMenu")); }
QAction *formMainWindow::EditSelectAll() const { return menuItem(QStringLiteral("EditSelectAll")); }
QAction *formMainWindow::EditSeparator2() const { return menuItem(QStringLiteral("EditSeparator2")); }
QAction *formMainWindow::EditClear() const { return menuItem(QStringLiteral("EditClear")); }
QAction *formMainWindow::EditPaste() const { return menuItem(QStringLiteral("EditPaste")); }
QAction *formMainWindow::EditCopy() const { return menuItem(QStringLiteral("EditCopy")); }
QAction *formMainWindow::EditCut() const { return menuItem(QStringLiteral("EditCut")); }
QAction *formMainWindow::EditSeparator1() const { return menuItem(QStringLiteral("EditSeparator1")); }
QAction *formMainWindow::EditUndo() const { return menuItem(QStringLiteral("EditUndo")); }
QAction *formMainWindow::FileMenu() const { return menuItem(QStringLiteral("FileMenu")); }
QAction *formMainWindow::FileQuit() const { return menuItem(QStringLiteral("FileQuit")); }
QAction *formMainWindow::FileBandSettings() const { return menuItem(QStringLiteral("FileBandSettings")); }
QAction *formMainWindow::FileSettings() const { return menuItem(QStringLiteral("FileSettings")); }

void formMainWindow::AddMenuHandlers(QObject *target)
{
    if (!target)
        return;
    auto *window = qobject_cast<class formMainWindow *>(target);
    if (!window)
        throw platform::TypeMismatch("menu handlers need a main window as their target");
    const QPointer<class formMainWindow> owner(window);
    platform::addMenuHandler(this, QStringLiteral("FileQuit"), [owner] { return owner && owner->FileQuit_Action(); });
    platform::addMenuHandler(this, QStringLiteral("FileSettings"), [owner] { return owner && owner->FileSettings_Action(); });
    platform::addMenuHandler(this, QStringLiteral("FileBandSettings"), [owner] { return owner && owner->FileBandSettings_Action(); });
}

void formMainWindow::Event_Closing()
{
    // Only the radio link ends with the window; the controller link and the status timer
    // are left as they are.
    auto *radio = Radio();
    if (radio->state() == QAbstractSocket::ConnectedState)
        radio->disconnectFromHost();
}

void formMainWindow::Event_Opening()
{
    tsAntennaLast = openingStamp();
    StartUP();
}

bool formMainWindow::FileQuit_Action()
{
    // The platform's quit item goes on to close the windows and quit once this returns.
    if (!prefs().Save())
        platform::showMessage(QStringLiteral("Error Saving Preferences!"));
    return true;
}

bool formMainWindow::FileSettings_Action()
{
    // Modal, with no parent window: returns once the dialog has closed.
    formSettings::formSettings()->exec();
    return true;
}
bool formMainWindow::FileBandSettings_Action()
{
    // Modal, with no parent window: returns once the dialog has closed.
    formBandSettings::formBandSettings()->exec();
    return true;
}

namespace {
quint16 g_radioPort = 4992;
}

quint16 formMainWindow::radioPort() { return g_radioPort; }
void formMainWindow::setRadioPortForTesting(quint16 port) { g_radioPort = port; }

class formMainWindow *formMainWindow()
{
    return platform::implicitInstance<class formMainWindow>(QStringLiteral("formMainWindow.formMainWindow"));
}

} // namespace formMainWindow
