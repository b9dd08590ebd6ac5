#include "app/App.h"

#include "app/MainMenuBar.h"
#include "main_window/formMainWindow.h"
#include "platform/Messages.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

#include <QDir>

#include <memory>

namespace {

QString heldOnAnotherMachine(const Prefs::Holder &holder)
{
    const QString machine = holder.machine.isEmpty() ? QStringLiteral("another computer")
                                                     : QStringLiteral("another computer, \"%1\",").arg(holder.machine);
    return QStringLiteral("Tolvane may be running on %1 that uses the same preferences file. This computer "
                          "cannot check whether it still runs there. If it does not, delete the file \"%2\" "
                          "and start Tolvane again.")
        .arg(machine, QDir::toNativeSeparators(holder.lockFile));
}

} // namespace

App::App(int &argc, char **argv) : QApplication(argc, argv) {}

void App::Event_Opening()
{
    app()->setQuitOnLastWindowClosed(true);
    AppPreferences::Initialise(Name);
    m_anotherCopyRuns = false;

    bool loaded = false;
    try {
        prefs().locateFile();
        // Two copies would each write their whole copy of the settings over the other's: a
        // second one leaves before it writes anything, even a backup. Where no lock can be
        // made at all, the start goes on as before: a panel that will not open helps nobody.
        switch (prefs().claimFile()) {
        case Prefs::Claim::Taken:
        case Prefs::Claim::NotPossible:
            break;
        case Prefs::Claim::HeldByAnotherCopy:
            m_anotherCopyRuns = true;
            platform::showMessage(QStringLiteral("Tolvane is already running."));
            return;
        case Prefs::Claim::HeldOnAnotherMachine:
            // Only the user can know whether that copy still runs; a lock that nobody clears
            // would keep every start out for good.
            m_anotherCopyRuns = true;
            platform::showMessage(heldOnAnotherMachine(prefs().claimHolder()));
            return;
        }
        loaded = prefs().Load();
    } catch (const PrefsFileError &error) {
        // The store stays usable in memory; the store itself refuses to write over a file
        // it could not read.
        platform::showMessage(QString::fromStdString(error.what()));
    }

    if (!loaded) {
        for (const auto &entry : PrefKeys::FirstRun)
            std::visit([&entry](auto value) { prefs()[entry.key] = PrefValue(value); }, entry.value);
    }

    if (prefs()[PrefKeys::Radio].isNothing())
        prefs()[PrefKeys::Radio] = PrefValue(PrefKeys::RadioOff);
    for (const auto &band : PrefKeys::Bands) {
        if (prefs()[band.key].isNothing())
            prefs()[band.key] = PrefValue(band.defaultKHz);
    }

    if (!prefs().Save())
        platform::showMessage(QStringLiteral("Error Saving Preferences!"));
}

App *app()
{
    return qobject_cast<App *>(QCoreApplication::instance());
}

int Main(int &argc, char **argv)
{
    EarlyStartup(argc, argv);
    const std::unique_ptr<App> application(app());
    application->Event_Opening();
    // A start that gave way to the running copy ends here, with a status that says so.
    if (application->anotherCopyRuns())
        return 1;
    LateStartup();
    return application->exec();
}

void EarlyStartup(int &argc, char **argv)
{
    // Qt 6 scales for high-resolution displays and follows the dark appearance by itself,
    // and registers its own classes; nothing to switch on here.
    InitFileTypes();
    NewAppInstance(argc, argv);
    ApplicationAddMenuHandlers();
}

void InitFileTypes() {}

void NewAppInstance(int &argc, char **argv)
{
    auto *application = new App(argc, argv);
    application->setApplicationName(App::Name);
    application->setApplicationVersion(App::Version);
    // On macOS a menu bar without a parent is the application's own; elsewhere the main
    // window takes this same bar as its own.
    MainMenuBar();
}

// The application handles no menu item itself: the File items belong to the main window.
void ApplicationAddMenuHandlers() {}

void LateStartup()
{
    MakeDefaultView();
}

void MakeDefaultView()
{
    // The window stays open on its own; nobody needs to hold it.
    formMainWindow::formMainWindow();
}
