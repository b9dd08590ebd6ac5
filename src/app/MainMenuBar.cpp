#include "app/MainMenuBar.h"

MainMenuBar::MainMenuBar()
{
    FileMenu();
    EditMenu();
    HelpMenu();
}

void MainMenuBar::FileMenu() {}
void MainMenuBar::EditMenu() {}
void MainMenuBar::HelpMenu() {}

namespace {
class MainMenuBar *g_implicitInstance = nullptr;
}

class MainMenuBar *MainMenuBar()
{
    if (!g_implicitInstance)
        g_implicitInstance = new class MainMenuBar();
    return g_implicitInstance;
}
