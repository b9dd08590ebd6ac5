/*
 * Drives the application's start-up handler, Event_Opening, inside a temporary home and checks
 * what it does with the preferences file: which values the store ends with, whether the file is
 * rewritten, backed up or left as found, which messages are shown, and how a lock file decides
 * whether the start goes on. Each test makes a StartHome, so the store a start makes is dropped
 * before its folder is removed, and a MessageRecorder whose messages list is compared with the
 * expected texts. Helpers build a station's settings as JSON, derive the defaults a start fills
 * in, and plant lock files with chosen content and age.
 */
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/App.h"
#include "app/MainMenuBar.h"
#include "main_window/formMainWindow.h"
#include "platform/Windows.h"
#include "prefs/Prefs.h"
#include "support/TestEnv.h"

namespace {

// A station's own settings, every key present, plus one member no release knows.
QJsonObject ownSettings()
{
    // The JSON types are mixed on purpose: AntennaPort is a text "23" while AntennaComType is a
    // number, and openingDefaults checks each is saved back with its own type.
    QJsonObject settings{
        {"AntennaIP", "192.168.1.40"},
        {"AntennaPort", "23"},
        {"AntennaSerialPort", "ttyUSB0"},
        {"AntennaSerialBaud", "19200"},
        {"AntennaComType", 1},
        {"Top", 120},
        {"Left", 300},
        {"Radio", "192.168.1.50"},
        {"Callsign", "N0CALL"},
    };
    // The frequencies run 3500, 4611, 5722 and so on, 1111 kHz apart; Band20Frequency gets 7944,
    // not the 14200 a start fills in, so a loaded value can be told from a filled one.
    qint64 kHz = 3500;
    for (const char *band : {"Band80Frequency", "Band60Frequency", "Band40Frequency", "Band30Frequency",
                             "Band20Frequency", "Band17Frequency", "Band15Frequency", "Band12Frequency",
                             "Band10Frequency", "Band6Frequency"}) {
        settings.insert(QLatin1String(band), kHz);
        kHz += 1111;
    }
    return settings;
}

// What every start fills in where it is missing, even after a good load.
QJsonObject defaultsOnly()
{
    // firstStart() is the whole first-run store; the antenna and window-position keys are removed
    // because a start does not refill them after a good load.
    QJsonObject defaults = firstStart();
    for (const char *key : {"AntennaIP", "AntennaPort", "AntennaSerialPort", "AntennaSerialBaud", "AntennaComType",
                            "Top", "Left"})
        defaults.remove(QLatin1String(key));
    return defaults;
}

// One helper both sets and deletes: QJsonValue::Undefined drops the key, while a default
// QJsonValue() stores JSON null, as the "Radio null" row needs.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

// A home for starts made in the test: the store they make, and with it their claim on the
// file, goes before the home does.
class StartHome : public TempHome
{
public:
    // This body runs before TempHome's destructor, so the store, and its claim on the file, is
    // released while the folder still exists.
    ~StartHome() { AppPreferences::Preferences.reset(); }
};

// How the home looks before the start: no folder, a readable file, a read-only file, a folder
// where the file belongs, or a file where the folder belongs.
enum class Before { NoFolder, File, LockedFile, FolderInPlaceOfFile, FileInPlaceOfFolder };

// The lock Qt makes on this machine, taken apart into its lines: process id, program name,
// host name, machine id, boot id.
QList<QByteArray> linesOfALockMadeHere()
{
    // QLockFile writes its own lines into the file; reading them back gives this machine's host
    // name, machine id and boot id, so a test can forge a lock that looks local. If the lock
    // cannot be taken the list is empty, and the size check in lockFoundAtStart_data fails.
    QTemporaryDir dir;
    QLockFile lock(dir.filePath(QStringLiteral("probe.lock")));
    if (!lock.tryLock(0))
        return {};
    return readFile(dir.filePath(QStringLiteral("probe.lock"))).split('\n');
}

// A lock as a copy left it, with its time of last change `age` seconds ago.
bool leaveLock(const QString &path, const QByteArray &content, qint64 age)
{
    // The file is opened because setFileTime needs an open file; a negative age dates the lock in
    // the future.
    if (!writeFile(path, content))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
}

// HeldHere: a store in this process holds the claim. Left: a lock file is planted.
// LeftWhileAnotherStartClearsIt: a lock is planted and its .rmlock is held, as QLockFile holds it
// while removing a stale lock.
enum class Lock { HeldHere, Left, LeftWhileAnotherStartClearsIt };
enum class Start { GoesOn, AlreadyRunning, AsksTheUser };

} // namespace

// Lets the three enums be used as QtTest table columns.
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Lock)
Q_DECLARE_METATYPE(Start)

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void applicationObject();
    void openingDefaults_data();
    void openingDefaults();
    void secondStartRewritesSameFile();
    void anotherCopyHoldsTheFile_data();
    void anotherCopyHoldsTheFile();
    void lockFoundAtStart_data();
    void lockFoundAtStart();
    void defaultViewIsTheMainWindow();
};

void tst_Startup::applicationObject()
{
    QVERIFY(app());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tolvane"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("0.1.0"));
    QVERIFY(MainMenuBar());
    QVERIFY(MainMenuBar()->item(QStringLiteral("FileQuit")));

    StartHome home;
    MessageRecorder recorder;
    // Turned off here so the check after Event_Opening shows the handler turned it back on.
    app()->setQuitOnLastWindowClosed(false);
    app()->Event_Opening();
    QVERIFY(QApplication::quitOnLastWindowClosed());
}

// Examples: "Band20Frequency missing" fills 14200 and rewrites the file; "invalid JSON" starts
// from firstStart and keeps the old bytes as .bak; "locked file" loads the settings but cannot
// write them, so only the save error is shown.
void tst_Startup::openingDefaults_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<QByteArray>("content");      // the preferences file before the start
    QTest::addColumn<QJsonObject>("store");       // what the store holds after the opening handler
    QTest::addColumn<bool>("written");            // the file then holds the store; otherwise it is untouched
    QTest::addColumn<bool>("backup");             // the old content was kept as Tolvane.prefs.bak
    QTest::addColumn<bool>("problemShown");       // a message names the file or folder that is in the way
    QTest::addColumn<bool>("saveError");          // "Error Saving Preferences!" shown once

    // Passed to `with`, this value removes a key instead of storing null.
    const QJsonValue missing(QJsonValue::Undefined);
    // Cut off inside a key, so the text cannot be parsed.
    const QByteArray invalid = R"({"AntennaIP": "192.168.1.40", "AntennaPo)";

    QTest::newRow("first start, no folder")
        << Before::NoFolder << QByteArray() << firstStart() << true << false << false << false;
    QTest::newRow("every key and an unknown member")
        << Before::File << json(ownSettings()) << ownSettings() << true << false << false << false;
    QTest::newRow("Band20Frequency missing")
        << Before::File << json(with(ownSettings(), "Band20Frequency", missing))
        << with(ownSettings(), "Band20Frequency", 14200) << true << false << false << false;
    QTest::newRow("Radio null")
        << Before::File << json(with(ownSettings(), "Radio", QJsonValue())) << with(ownSettings(), "Radio", "0.0.0.0")
        << true << false << false << false;
    QTest::newRow("Radio empty is kept")
        << Before::File << json(with(ownSettings(), "Radio", "")) << with(ownSettings(), "Radio", "") << true << false
        << false << false;
    QTest::newRow("AntennaIP missing stays missing after a good load")
        << Before::File << json(with(ownSettings(), "AntennaIP", missing)) << with(ownSettings(), "AntennaIP", missing)
        << true << false << false << false;
    // An empty object loads well, so every default is filled in but the antenna and window keys
    // stay missing.
    QTest::newRow("empty object")
        << Before::File << QByteArray("{}") << defaultsOnly() << true << false << false << false;
    QTest::newRow("invalid JSON")
        << Before::File << invalid << firstStart() << true << true << false << false;
    // An array at the top is handled like unreadable text: the store starts over from firstStart
    // and the old content is backed up.
    QTest::newRow("top level is an array")
        << Before::File << QByteArray(R"([{"AntennaIP": "192.168.1.40"}])") << firstStart() << true << true << false
        << false;
    QTest::newRow("locked file")
        << Before::LockedFile << json(ownSettings()) << ownSettings() << false << false << false << true;
    // Neither loading nor saving can work; nothing is written and no backup is made, and the first
    // message must name the file.
    QTest::newRow("folder in place of the file")
        << Before::FolderInPlaceOfFile << QByteArray() << firstStart() << false << false << true << true;
    QTest::newRow("file in place of the folder")
        << Before::FileInPlaceOfFolder << QByteArray("not a folder") << firstStart() << false << false << true
        << true;
}

void tst_Startup::openingDefaults()
{
    QFETCH(Before, before);
    QFETCH(QByteArray, content);
    QFETCH(QJsonObject, store);
    QFETCH(bool, written);
    QFETCH(bool, backup);
    QFETCH(bool, problemShown);
    QFETCH(bool, saveError);

    StartHome home;
    MessageRecorder recorder;
    switch (before) {
    case Before::NoFolder:
        break;
    case Before::File:
        QVERIFY(writeFile(home.prefsFile(), content));
        break;
    case Before::LockedFile:
        QVERIFY(writeFile(home.prefsFile(), content));
        // Owner-read only: the start can read the file but not replace it.
        QVERIFY(QFile::setPermissions(home.prefsFile(), QFileDevice::ReadOwner));
        break;
    case Before::FolderInPlaceOfFile:
        // mkpath makes a directory at the file's path.
        QVERIFY(QDir().mkpath(home.prefsFile()));
        break;
    case Before::FileInPlaceOfFolder:
        // A plain file at the folder's path keeps the folder from being made.
        QVERIFY(writeFile(home.prefsFolder(), content));
        break;
    }

    app()->Event_Opening();

    // The messages must be exactly the optional problem message, naming the folder when a file
    // stands in its place and the file otherwise, followed by the save error; any other message
    // fails the compare.
    QStringList expectedMessages;
    if (problemShown) {
        QVERIFY(!recorder.messages.isEmpty());
        const QString path = before == Before::FileInPlaceOfFolder ? home.prefsFolder() : home.prefsFile();
        QVERIFY2(recorder.messages.first().contains(path), qPrintable(recorder.messages.first()));
        expectedMessages << recorder.messages.first();
    }
    if (saveError)
        expectedMessages << QStringLiteral("Error Saving Preferences!");
    QCOMPARE(recorder.messages, expectedMessages);

    // Covers every default key and every own key, so keys that must stay missing are checked too:
    // store.value gives Undefined for an absent key, and the store's value must match it.
    const QStringList keys = QStringList(firstStart().keys()) + ownSettings().keys();
    for (const QString &key : keys)
        QCOMPARE(prefs()[key].value(), store.value(key));

    if (written) {
        const QByteArray saved = readFile(home.prefsFile());
        // The saved text must not end with a newline.
        QVERIFY(!saved.endsWith('\n'));
        const QJsonObject file = QJsonDocument::fromJson(saved).object();
        // Equal objects can still differ in kind, such as a text "23" against a number or a whole
        // number against a fraction; the type and CBOR-integer checks hold each member to the kind
        // it has in the store.
        QCOMPARE(file, store);
        for (auto it = store.constBegin(); it != store.constEnd(); ++it) {
            QCOMPARE(file.value(it.key()).type(), it.value().type());
            QCOMPARE(QCborValue::fromJsonValue(file.value(it.key())).isInteger(),
                     QCborValue::fromJsonValue(it.value()).isInteger());
        }
    } else if (before == Before::FolderInPlaceOfFile) {
        // When nothing is written, whatever stood in the way, or the original content, must be
        // left exactly as found.
        QVERIFY(QFileInfo(home.prefsFile()).isDir());
    } else if (before == Before::FileInPlaceOfFolder) {
        QCOMPARE(readFile(home.prefsFolder()), content);
    } else {
        QCOMPARE(readFile(home.prefsFile()), content);
    }

    // A backup exists only for unreadable content and then holds the old bytes unchanged.
    const QString backupFile = home.prefsFile() + QStringLiteral(".bak");
    QCOMPARE(QFileInfo::exists(backupFile), backup);
    if (backup)
        QCOMPARE(readFile(backupFile), content);
}

// A second start writes the same bytes again; dating the file back to 2000 first shows, through
// its newer change time, that it was rewritten even though the content matches.
void tst_Startup::secondStartRewritesSameFile()
{
    StartHome home;
    MessageRecorder recorder;
    app()->Event_Opening();
    const QByteArray first = readFile(home.prefsFile());
    {
        QFile file(home.prefsFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }

    app()->Event_Opening();
    QCOMPARE(readFile(home.prefsFile()), first);
    QVERIFY(QFileInfo(home.prefsFile()).lastModified().date().year() > 2000);
    QCOMPARE(recorder.messages, QStringList());
}

// Two contents a start would change, so any write during the blocked start would show.
void tst_Startup::anotherCopyHoldsTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // A start would save this one with Band20Frequency added...
    QTest::newRow("file that lacks a key") << json(with(ownSettings(), "Band20Frequency", QJsonValue::Undefined));
    // ...and keep this one as a backup first.
    QTest::newRow("damaged file") << QByteArray(R"({"AntennaIP": "192.168.1.40", "AntennaPo)");
}

// A store made and claimed here holds the file the way a running copy's store does, so the start
// must stop before it touches anything.
void tst_Startup::anotherCopyHoldsTheFile()
{
    QFETCH(QByteArray, content);
    StartHome home;
    MessageRecorder recorder;
    QVERIFY(writeFile(home.prefsFile(), content));
    auto running = std::make_unique<Prefs>(QStringLiteral("Tolvane"));
    running->locateFile();
    QCOMPARE(running->claimFile(), Prefs::Claim::Taken);
    // Hidden files included, so no backup, lock or other file may appear while the start is
    // blocked.
    const QStringList entries = QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden);

    app()->Event_Opening();
    QVERIFY(app()->anotherCopyRuns());
    QCOMPARE(recorder.messages, QStringList{"Tolvane is already running."});
    QCOMPARE(readFile(home.prefsFile()), content);
    QCOMPARE(QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden), entries);

    // Once that copy has ended, a start runs as usual.
    running.reset();
    recorder.messages.clear();
    app()->Event_Opening();
    QVERIFY(!app()->anotherCopyRuns());
    QCOMPARE(recorder.messages, QStringList());
    // The start that now goes on fills Band20Frequency with 14200 and saves it.
    QCOMPARE(QJsonDocument::fromJson(readFile(home.prefsFile())).object().value("Band20Frequency"), QJsonValue(14200));
}

void tst_Startup::lockFoundAtStart_data()
{
    QTest::addColumn<Lock>("lock");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("age");  // seconds since the lock last changed
    QTest::addColumn<Start>("start");

    // The lines are process id, program name, host name, machine id and boot id, so indices 2 to 4
    // are this machine's host, machine id and boot id.
    const QList<QByteArray> here = linesOfALockMadeHere();
    QVERIFY(here.size() >= 5);
    // goneProcess() must give a nonzero process id.
    const QByteArray gone = QByteArray::number(goneProcess());
    QVERIFY(gone != "0");
    // Builds a lock in the same line layout QLockFile writes, with the gone process id and the
    // program name.
    const auto lock = [&gone](const QByteArray &host, const QByteArray &machineId, const QByteArray &bootId) {
        return gone + "\ntolvane\n" + host + '\n' + machineId + '\n' + bootId + '\n';
    };
    // Ids that are not this machine's, in the shape of a machine id and a boot id.
    const QByteArray otherId = "0123456789abcdef0123456789abcdef";
    const QByteArray otherBoot = "01234567-89ab-cdef-0123-456789abcdef";
    const qint64 hour = 3600;

    QTest::newRow("held by a live copy here") << Lock::HeldHere << QByteArray() << qint64(0) << Start::AlreadyRunning;
    // Same host, machine and boot, but the process is gone: the lock is stale and the start takes
    // it.
    QTest::newRow("left by a copy here that is gone")
        << Lock::Left << lock(here[2], here[3], here[4]) << hour << Start::GoesOn;
    // Its process id means nothing here, whether or not a process here has it.
    QTest::newRow("another machine's") << Lock::Left << lock("shack-pc", otherId, otherBoot) << hour
                                       << Start::AsksTheUser;
    // Matching the host name alone is not enough; the different machine id makes the lock another
    // machine's.
    QTest::newRow("another machine's of the same name")
        << Lock::Left << lock(here[2], otherId, otherBoot) << hour << Start::AsksTheUser;
    QTest::newRow("another machine's, without a machine id")
        << Lock::Left << QByteArray(gone + "\ntolvane\nshack-pc\n") << hour << Start::AsksTheUser;
    QTest::newRow("empty and old") << Lock::Left << QByteArray() << hour << Start::GoesOn;
    // A crashed copy's half-made lock blocks starts for seconds, not half a minute.
    QTest::newRow("empty and 10 s old") << Lock::Left << QByteArray() << qint64(10) << Start::GoesOn;
    // A date in the future still lets the start go on.
    QTest::newRow("empty, dated in the future") << Lock::Left << QByteArray() << -hour << Start::GoesOn;
    QTest::newRow("unreadable and old") << Lock::Left << QByteArray("\0\0\0\0", 4) << qint64(60) << Start::GoesOn;
    // A copy may be making it this moment.
    QTest::newRow("empty and fresh") << Lock::Left << QByteArray() << qint64(0) << Start::AlreadyRunning;
    // Together with the 10 s row, this places the age at which an empty lock stops blocking above
    // 2 s and no later than 10 s.
    QTest::newRow("empty and 2 s old") << Lock::Left << QByteArray() << qint64(2) << Start::AlreadyRunning;
    // That start takes the lock once it is cleared; this one must not clear that start's new lock.
    QTest::newRow("empty and old, another start clearing it")
        << Lock::LeftWhileAnotherStartClearsIt << QByteArray() << hour << Start::AlreadyRunning;
}

void tst_Startup::lockFoundAtStart()
{
    QFETCH(Lock, lock);
    QFETCH(QByteArray, content);
    QFETCH(qint64, age);
    QFETCH(Start, start);
    StartHome home;
    MessageRecorder recorder;
    // Lacks Band20Frequency, so a start that goes on must rewrite the file and one that stops
    // leaves these bytes.
    const QByteArray settings = json(with(ownSettings(), "Band20Frequency", QJsonValue::Undefined));
    QVERIFY(writeFile(home.prefsFile(), settings));
    const QString lockFile = home.prefsFile() + QStringLiteral(".lock");
    std::unique_ptr<Prefs> running;
    if (lock == Lock::HeldHere) {
        running = std::make_unique<Prefs>(QStringLiteral("Tolvane"));
        running->locateFile();
        QCOMPARE(running->claimFile(), Prefs::Claim::Taken);
    } else {
        QVERIFY(leaveLock(lockFile, content, age));
    }
    // Only locked for the third kind of lock; otherwise this object holds nothing.
    QLockFile clearing(lockFile + QStringLiteral(".rmlock"));
    if (lock == Lock::LeftWhileAnotherStartClearsIt)
        QVERIFY(clearing.tryLock(0));
    const QByteArray lockBefore = readFile(lockFile);

    app()->Event_Opening();

    // Both stopping outcomes count as another copy running.
    QCOMPARE(app()->anotherCopyRuns(), start != Start::GoesOn);
    switch (start) {
    case Start::GoesOn:
        QCOMPARE(recorder.messages, QStringList());
        // The lock's first line is now this process's id, so the start took the lock.
        QCOMPARE(readFile(lockFile).split('\n').value(0), QByteArray::number(QCoreApplication::applicationPid()));
        QCOMPARE(QJsonDocument::fromJson(readFile(home.prefsFile())).object().value("Band20Frequency"),
                 QJsonValue(14200));
        // Only the file and its lock remain: no backup, and no .rmlock left behind.
        QCOMPARE(QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Tolvane.prefs", "Tolvane.prefs.lock"}));
        break;
    case Start::AlreadyRunning:
        QCOMPARE(recorder.messages, QStringList{"Tolvane is already running."});
        break;
    case Start::AsksTheUser:
        // Says where that copy may run and which file to delete if it does not.
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY2(recorder.messages.first().contains(QString::fromUtf8(content.split('\n').value(2))),
                 qPrintable(recorder.messages.first()));
        QVERIFY2(recorder.messages.first().contains(lockFile), qPrintable(recorder.messages.first()));
        break;
    }
    // A start that stops touches neither the lock nor the settings.
    if (start != Start::GoesOn) {
        QCOMPARE(readFile(lockFile), lockBefore);
        QCOMPARE(readFile(home.prefsFile()), settings);
    }
}

void tst_Startup::defaultViewIsTheMainWindow()
{
    StartHome home;
    MessageRecorder recorder;
    app()->Event_Opening();
    app()->setQuitOnLastWindowClosed(false);
    const QString name = QStringLiteral("formMainWindow.formMainWindow");
    // No main window is open after Event_Opening alone; LateStartup opens it.
    QVERIFY(!platform::openWindow(name));

    LateStartup();
    QPointer<QWidget> window = platform::openWindow(name);
    QVERIFY(window);
    // Runs pending deferred deletes so any widget awaiting deletion is gone before the accessor is
    // compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(formMainWindow::formMainWindow(), window.data());

    window->close();
    // Closing destroys the window, which the QPointer sees as null.
    QTRY_VERIFY(!window);
}

int main(int argc, char **argv)
{
    // Makes the one application object from the command line; the unique_ptr deletes it after the
    // slots have run.
    NewAppInstance(argc, argv);
    const std::unique_ptr<App> application(app());
    tst_Startup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
