#include "app/MainMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <stdexcept>

#include "platform/Menus.h"

MainMenuBar::MainMenuBar()
{
    FileMenu();
    EditMenu();
    HelpMenu();
}

void MainMenuBar::FileMenu()
{
    const QString file = QStringLiteral("FileMenu");
    build({}, file, QStringLiteral("&File"), nullptr, Kind::TopMenu);
    build(file, QStringLiteral("FileSettings"), QStringLiteral("Settings"), nullptr, Kind::Item);
    build(file, QStringLiteral("FileBandSettings"), QStringLiteral("Band Settings"), nullptr, Kind::Item);
    build(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), "Ctrl+Q", Kind::QuitItem);
}

void MainMenuBar::EditMenu()
{
    const QString edit = QStringLiteral("EditMenu");
    build({}, edit, QStringLiteral("&Edit"), nullptr, Kind::TopMenu);
    build(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), "Ctrl+Z", Kind::Item);
    build(edit, QStringLiteral("EditSeparator1"), QStringLiteral("-"), nullptr, Kind::Separator);
    build(edit, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), "Ctrl+X", Kind::Item);
    build(edit, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), "Ctrl+C", Kind::Item);
    build(edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), "Ctrl+V", Kind::Item);
    build(edit, QStringLiteral("EditClear"), QStringLiteral("&Delete"), nullptr, Kind::Item);
    build(edit, QStringLiteral("EditSeparator2"), QStringLiteral("-"), nullptr, Kind::Separator);
    build(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), "Ctrl+A", Kind::Item);
}

void MainMenuBar::HelpMenu()
{
    build({}, QStringLiteral("HelpMenu"), QStringLiteral("&Help"), nullptr, Kind::TopMenu);
}

QAction *MainMenuBar::item(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Qt's Ctrl shortcuts are the Command key on macOS, so "Ctrl+Q" is the Mac's Cmd+Q.
void MainMenuBar::build(const QString &menuName, const QString &name, const QString &caption, const char *shortcut,
                        Kind kind)
{
    if (kind == Kind::TopMenu) {
        auto *menu = new QMenu(this);
        menu->setObjectName(name);
        QAction *action = menu->menuAction();
        action->setObjectName(name);
        menu->setTitle(caption);
        action->setVisible(true);
        addMenu(menu);
        return;
    }

    auto *action = new QAction();
    action->setObjectName(name);
    // A separator gets no text: Qt would draw a separator's text as a section title.
    if (kind == Kind::Separator)
        action->setSeparator(true);
    else
        action->setText(caption);
    action->setVisible(true);
    if (kind != Kind::Separator)
        action->setShortcut(shortcut ? QKeySequence(QString::fromLatin1(shortcut)) : QKeySequence());

    // Looked up again for every item, so an item always lands in the menu the bar holds now.
    auto *menu = findChild<QMenu *>(menuName, Qt::FindDirectChildrenOnly);
    if (!menu) {
        delete action;
        throw std::logic_error("no menu named " + menuName.toStdString() + " on the menu bar");
    }
    action->setParent(menu);
    menu->addAction(action);
    platform::bindMenuItem(action, kind == Kind::QuitItem);
}

namespace {
// Weak: a window that took the bar as its own deletes it when it goes, and the next
// caller then gets a fresh bar rather than a dangling one.
QPointer<class MainMenuBar> g_implicitInstance;
} // namespace

class MainMenuBar *MainMenuBar()
{
    if (!g_implicitInstance)
        g_implicitInstance = new class MainMenuBar();
    return g_implicitInstance;
}
