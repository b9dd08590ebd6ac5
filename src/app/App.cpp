#include "app/App.h"

#include "main_window/formMainWindow.h"

App::App(int &argc, char **argv) : QApplication(argc, argv) {}
void App::Event_Opening() {}
App *app() { return qobject_cast<App *>(QCoreApplication::instance()); }

int Main(int &argc, char **argv)
{
    App application(argc, argv);
    application.Event_Opening();
    formMainWindow::formMainWindow();
    return application.exec();
}
