/*
 * Runs the program as its own process in a temporary home and checks, from outside, what it does
 * with the preferences file at start-up and at Quit. init skips the case when the process cannot
 * run. cleanup fails the case if the process reported any trouble. Each case prepares the file's
 * bytes, starts the process, answers its windows and message boxes through TolvaneProcess, and
 * then compares file contents, folder listings, window lists and exit codes. LockedFolder stops
 * the program from writing into the preferences folder for one case, and its destructor undoes
 * that.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

#include <unistd.h>

#include "support/TestEnv.h"
#include "support/TolvaneProcess.h"

namespace {

// A station's own settings: a controller nobody listens on, edited bands, and a member
// that no release of the program knows.
QJsonObject ownSettings()
{
    // Starting from firstStart() leaves every other key at its first-start value, so comparing
    // readPrefs() with this object catches any change to these members or to the rest.
    QJsonObject settings = firstStart();
    settings.insert("AntennaIP", "127.0.0.1");
    settings.insert("AntennaPort", "1");
    settings.insert("Band20Frequency", 14074);
    settings.insert("Callsign", "N0CALL");
    return settings;
}

// A folder the program cannot write into. Root writes into any folder whatever its mode,
// so for root the folder is made immutable instead.
class LockedFolder
{
public:
    explicit LockedFolder(const QString &path) : m_path(path)
    {
        if (geteuid() == 0) {
            // m_locked takes the tool's result, so a file system without the immutable flag makes
            // the case skip instead of fail.
            m_immutable = runTool(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}, 5000);
            m_locked = m_immutable;
        } else {
            // With read and execute but no write, the folder can still be listed and its file
            // read, but no entry can be created, renamed or removed in it.
            m_locked = QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    // Runs whether or not locking worked; the non-root branch gives the owner full access back.
    ~LockedFolder()
    {
        // The temporary home must stay removable.
        if (m_immutable)
            runTool(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path}, 5000);
        else
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool isLocked() const { return m_locked; }

private:
    QString m_path;
    // Records which way the folder was locked, so the destructor undoes that same way.
    bool m_immutable = false;
    bool m_locked = false;
};

} // namespace

class tst_E2eStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartWritesTheEighteenKeys();
    void quitSavesAndEndsTheProgram();
    void lockedPreferencesFolder_data();
    void lockedPreferencesFolder();
    void preferencesFileCutOffMidObject();
    void secondCopyTellsAndLeaves();
    void lockOfAKilledCopyIsTakenOver();

private:
    std::unique_ptr<TolvaneProcess> m_tolvane;
};

void tst_E2eStartup::init()
{
    const QString reason = TolvaneProcess::cannotRun();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_tolvane = std::make_unique<TolvaneProcess>();
}

// trouble() is checked before the reset, so the failure is charged to the case that just ran.
void tst_E2eStartup::cleanup()
{
    if (m_tolvane) {
        const QString trouble = m_tolvane->trouble();
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    }
    m_tolvane.reset();
}

void tst_E2eStartup::firstStartWritesTheEighteenKeys()
{
    TolvaneProcess &tolvane = *m_tolvane;
    QVERIFY(tolvane.start());
    QVERIFY2(tolvane.waitForMainWindow(), tolvane.errorOutput().constData());

    // An empty home must come out holding exactly the first-start object, with nothing added or
    // left out.
    QCOMPARE(tolvane.readPrefs(), firstStart());
    // The save went well, so the main window is the only window.
    QCOMPARE(tolvane.windows(), QStringList{tolvane.mainWindow()});
}

void tst_E2eStartup::quitSavesAndEndsTheProgram()
{
    TolvaneProcess &tolvane = *m_tolvane;
    // Written before start(), so the settings are what the program reads when it starts.
    QVERIFY(tolvane.writePrefs(ownSettings()));
    QVERIFY(tolvane.start());
    QVERIFY2(tolvane.waitForMainWindow(), tolvane.errorOutput().constData());

    // Gone behind the program's back: only Quit's own save can bring it back.
    QVERIFY(QFile::remove(tolvane.prefsFile()));
    QVERIFY(tolvane.key(tolvane.mainWindow(), QStringLiteral("ctrl+q")));

    QVERIFY2(tolvane.waitForExit(), "the program is still running after File > Quit");
    QCOMPARE(tolvane.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tolvane.exitCode(), 0);
    // The file was deleted before Quit, so this match shows that Quit wrote back the settings read
    // at start.
    QCOMPARE(tolvane.readPrefs(), ownSettings());
}

void tst_E2eStartup::lockedPreferencesFolder_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::newRow("writable file: rewritten in place") << true;
    QTest::newRow("read-only file: left alone, with a message") << false;
}

void tst_E2eStartup::lockedPreferencesFolder()
{
    QFETCH(bool, fileWritable);
    TolvaneProcess &tolvane = *m_tolvane;
    QJsonObject settings = ownSettings();
    // Missing, so that the start-up save has something to add.
    settings.remove(QStringLiteral("Band6Frequency"));
    QVERIFY(tolvane.writePrefs(settings));
    // Inside a folder that also cannot take new entries, the program can neither rewrite this file
    // nor replace it.
    if (!fileWritable)
        QVERIFY(QFile::setPermissions(tolvane.prefsFile(), QFileDevice::ReadOwner));
    // Taken before the folder is locked, while the file can still be read for comparison.
    const QByteArray before = readFile(tolvane.prefsFile());
    LockedFolder locked(tolvane.prefsFolder());
    if (!locked.isLocked())
        QSKIP("this file system offers no way to make a folder read-only for this user");

    QVERIFY(tolvane.start());
    if (!fileWritable) {
        // The start-up save fails before the main window is made.
        const QString box = tolvane.waitForMessageBox();
        QVERIFY2(!box.isEmpty(), "no message box for the failed save");
        QVERIFY(tolvane.key(box, QStringLiteral("Return")));
        QVERIFY(tolvane.waitForWindowGone(box));
    }

    QVERIFY2(tolvane.waitForMainWindow(), tolvane.errorOutput().constData());
    QCOMPARE(tolvane.windows(), QStringList{tolvane.mainWindow()});
    if (fileWritable) {
        // With the folder locked, the only way to get here is a save into the existing file, and
        // the listing shows that no temporary file or backup was left behind.
        QCOMPARE(tolvane.readPrefs(), ownSettings());
        QCOMPARE(QDir(tolvane.prefsFolder()).entryList(QDir::Files), QStringList{QFileInfo(tolvane.prefsFile()).fileName()});
    } else {
        // A read-only file must come through byte for byte, even though it lacks Band6Frequency.
        QCOMPARE(readFile(tolvane.prefsFile()), before);
    }
}

void tst_E2eStartup::preferencesFileCutOffMidObject()
{
    TolvaneProcess &tolvane = *m_tolvane;
    const QByteArray whole = QJsonDocument(ownSettings()).toJson();
    // The cut keeps the opening quote and nine characters of the key name, "Band20Fre, so the file
    // ends inside an object and does not parse.
    const QByteArray cut = whole.left(whole.indexOf("\"Band20Frequency\"") + 10);
    QVERIFY(tolvane.writePrefsBytes(cut));

    QVERIFY(tolvane.start());
    QVERIFY2(tolvane.waitForMainWindow(), tolvane.errorOutput().constData());

    // The broken bytes are kept beside the file, and the file itself is started again from the
    // defaults.
    QCOMPARE(readFile(tolvane.prefsFile() + QStringLiteral(".bak")), cut);
    QCOMPARE(tolvane.readPrefs(), firstStart());
    QCOMPARE(tolvane.windows(), QStringList{tolvane.mainWindow()});
}

void tst_E2eStartup::secondCopyTellsAndLeaves()
{
    TolvaneProcess &first = *m_tolvane;
    QVERIFY(first.writePrefs(ownSettings()));
    QVERIFY(first.start());
    QVERIFY2(first.waitForMainWindow(), first.errorOutput().constData());
    // A file that any start-up save would change: it lacks a key, and ends in a line end.
    QJsonObject settings = ownSettings();
    settings.remove(QStringLiteral("Band6Frequency"));
    QVERIFY(first.writePrefs(settings));
    const QByteArray before = readFile(first.prefsFile());
    // Hidden entries are included, so a leftover temporary or lock file would also show up as a
    // difference.
    const QStringList entries = QDir(first.prefsFolder()).entryList(QDir::Files | QDir::Hidden);

    // The same home means the same preferences file and the same lock as the first copy.
    TolvaneProcess second(first.home());
    QVERIFY(second.start());
    const QString box = second.waitForMessageBox();
    QVERIFY2(!box.isEmpty(), "the second copy showed no message");
    QStringList shown = second.windows();
    shown.sort();
    // Both lists are sorted because the order in which windows are listed is not fixed.
    QStringList expected{first.mainWindow(), box};
    expected.sort();
    QCOMPARE(shown, expected);
    QVERIFY(second.key(box, QStringLiteral("Return")));

    QVERIFY2(second.waitForExit(), "the second copy is still running after its message");
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // A refused second copy exits normally, but with code 1.
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(first.windows(), QStringList{first.mainWindow()});
    QCOMPARE(readFile(first.prefsFile()), before);
    QCOMPARE(QDir(first.prefsFolder()).entryList(QDir::Files | QDir::Hidden), entries);
    const QString trouble = second.trouble();
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

void tst_E2eStartup::lockOfAKilledCopyIsTakenOver()
{
    TolvaneProcess &killed = *m_tolvane;
    QVERIFY(killed.writePrefs(ownSettings()));
    QVERIFY(killed.start());
    QVERIFY2(killed.waitForMainWindow(), killed.errorOutput().constData());
    // Killed without a chance to clean up, the copy leaves its lock file behind.
    killed.killHard();
    QVERIFY(killed.waitForExit());
    const QString lock = killed.prefsFile() + QStringLiteral(".lock");
    QVERIFY2(QFileInfo::exists(lock), "a killed copy left no lock to take over");
    QJsonObject settings = ownSettings();
    settings.remove(QStringLiteral("Band6Frequency"));
    // Changed after the kill, so the next copy's start-up save has a key to add.
    QVERIFY(killed.writePrefs(settings));

    TolvaneProcess next(killed.home());
    QVERIFY(next.start());
    QVERIFY2(next.waitForMainWindow(), next.errorOutput().constData());
    QCOMPARE(next.windows(), QStringList{next.mainWindow()});
    // Its start-up save went through.
    QCOMPARE(next.readPrefs(), ownSettings());
    // The lock's first line names the new owner's process id.
    QCOMPARE(readFile(lock).split('\n').value(0), QByteArray::number(next.pid()));

    // Released at the end.
    QVERIFY(next.key(next.mainWindow(), QStringLiteral("ctrl+q")));
    QVERIFY2(next.waitForExit(), "the program is still running after File > Quit");
    QCOMPARE(next.exitCode(), 0);
    // A normal Quit removes the lock file.
    QVERIFY(!QFileInfo::exists(lock));
    const QString trouble = next.trouble();
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

QTEST_MAIN(tst_E2eStartup)
#include "tst_e2e_startup.moc"
