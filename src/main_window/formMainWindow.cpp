#include "main_window/formMainWindow.h"

#include <QCloseEvent>

namespace formMainWindow {

formMainWindow::formMainWindow() : QMainWindow(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers(this);
    Event_Opening();
}

formMainWindow::~formMainWindow() = default;

void formMainWindow::closeEvent(QCloseEvent *event)
{
    Event_Closing();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        platform::windowClosed(this);
}

QAction *formMainWindow::menuItem(const QString &) const { return nullptr; }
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

void formMainWindow::AddMenuHandlers(QObject *) {}
void formMainWindow::Event_Closing() {}
void formMainWindow::Event_Opening() {}
bool formMainWindow::FileQuit_Action() { return true; }
bool formMainWindow::FileSettings_Action() { return true; }
bool formMainWindow::FileBandSettings_Action() { return true; }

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
