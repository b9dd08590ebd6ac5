#pragma once

#include <QApplication>
#include <QLatin1StringView>

class App : public QApplication
{
    Q_OBJECT
public:
    App(int &argc, char **argv);

    // Makes the preferences store ready before any window reads it: claim the file, load,
    // fill in what is missing, save.
    void Event_Opening();
    // Another copy, running here or perhaps on another machine, held the preferences file:
    // this one has said so and goes.
    bool anotherCopyRuns() const { return m_anotherCopyRuns; }

    static constexpr QLatin1StringView Name{"Tolvane"};
    static constexpr QLatin1StringView Version{"0.1.0"};

private:
    bool m_anotherCopyRuns = false;
};

// The running application object.
App *app();

// The start-up steps, in the order Main runs them.
int Main(int &argc, char **argv);
void EarlyStartup(int &argc, char **argv);
void InitFileTypes();
void NewAppInstance(int &argc, char **argv);
void ApplicationAddMenuHandlers();
void LateStartup();
void MakeDefaultView();
