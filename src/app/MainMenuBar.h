#pragma once

#include <QMenuBar>

// The one menu bar, shared by the application and the main window.
class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    MainMenuBar();

    void FileMenu();
    void EditMenu();
    void HelpMenu();
};

// The shared bar, built at the first call.
class MainMenuBar *MainMenuBar();
