#pragma once

#include <QApplication>

class App : public QApplication
{
    Q_OBJECT
public:
    App(int &argc, char **argv);
    void Event_Opening();
};

// The running application object.
App *app();

int Main(int &argc, char **argv);
