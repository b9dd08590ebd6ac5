#pragma once

#include <QMenuBar>

class QAction;

// The one menu bar, shared by the application and the main window. Its items are known
// by their object names (FileQuit, EditCopy, ...).
class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    MainMenuBar();

    void FileMenu();
    void EditMenu();
    void HelpMenu();

    // An item anywhere in the bar by its name; a top-level menu is its menu action.
    QAction *item(const QString &name) const;

private:
    enum class Kind { TopMenu, Item, QuitItem, Separator };
    void build(const QString &menuName, const QString &name, const QString &caption, const char *shortcut,
               Kind kind);
};

// The shared bar, built at the first call.
class MainMenuBar *MainMenuBar();
