/*
 * Exercises Prefs, a JSON settings store in a temporary home, by what it does to the files there.
 * Load finds and creates the folder. Save writes only after a Load has found a place. Members are
 * read through the indexer as isNothing, text, int64 or value. A file that does not parse to a
 * JSON object is copied to the first free .bak name and replaced by the next save. A file the
 * store cannot read, or whose backup fails, raises PrefsFileError and is never written over.
 * LockedFolder and FileSizeLimit make permission and size failures, and their destructors undo
 * them however a case ends. The last cases cover the .lock claim that lets one running copy hold
 * the file.
 */
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "prefs/Prefs.h"
#include "support/TestEnv.h"

namespace {

QJsonObject parseObject(const QByteArray &bytes)
{
    // Gives an empty object when the bytes are not a JSON object.
    return QJsonDocument::fromJson(bytes).object();
}

bool storedAsInteger(const QJsonValue &value)
{
    // Goes through CBOR, which tells an integer from a fraction where QJsonValue's type shows both
    // as Double.
    return QCborValue::fromJsonValue(value).isInteger();
}

// Tells a file rewritten in place (same inode) from one replaced by a rename; 0 for none.
ino_t inode(const QString &path)
{
    // Zero-initialised, so a failing stat reads as 0 rather than as leftover memory.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Takes the write permission off a folder for one scope, so a failing case still leaves a
// folder the temporary home can remove.
class LockedFolder
{
public:
    // The old permissions are taken before the change, so the destructor can restore them.
    explicit LockedFolder(const QString &path) : m_path(path), m_old(QFile::permissions(path))
    {
        // Owner read and execute only: the folder can be listed and entered, but no entry in it
        // can be made, removed or renamed.
        m_locked = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Runs even when a QVERIFY returns early, so the temporary home can still be removed.
    ~LockedFolder() { QFile::setPermissions(m_path, m_old); }
    bool locked() const { return m_locked; }

private:
    QString m_path;
    QFileDevice::Permissions m_old;
    bool m_locked = false;
};

// Caps the size of every file this process writes, for one scope, so that a write stops
// part-way; the old cap comes back however the case ends. The signal sent at the cap is
// ignored meanwhile, so the write comes back short instead of ending the process.
class FileSizeLimit
{
public:
#if defined(RLIMIT_FSIZE) && defined(SIGXFSZ)
    // Tells the cases whether a size cap can be set at all; the cut-off backup case skips when it
    // cannot.
    static constexpr bool available = true;

    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        // SIGXFSZ is ignored first; left at its default, a write past the cap would end the whole
        // test process.
        m_ignoring = ::sigaction(SIGXFSZ, &ignore, &m_oldAction) == 0;
        m_saved = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit lowered = m_old;
        // The soft limit may not exceed the hard limit, so the cap is kept within it.
        lowered.rlim_cur = std::min(bytes, m_old.rlim_max);
        // set() is true only if the signal is ignored, the old limit is saved and the new one is
        // in place.
        m_set = m_ignoring && m_saved && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        // Restores only what was actually saved or changed.
        if (m_saved)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        if (m_ignoring)
            ::sigaction(SIGXFSZ, &m_oldAction, nullptr);
    }
    // A copy would restore the limit and the signal action a second time.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool set() const { return m_set; }

private:
    struct sigaction m_oldAction {};
    rlimit m_old {};
    bool m_ignoring = false;
    bool m_saved = false;
    bool m_set = false;
#else
    static constexpr bool available = false;

    // Takes a size so that the callers still compile; set() then always reports false.
    explicit FileSizeLimit(long) {}
    bool set() const { return false; }
#endif
};

} // namespace

// Lets Prefs::Claim serve as a data column in oneClaimPerFile.
Q_DECLARE_METATYPE(Prefs::Claim)

class tst_Prefs : public QObject
{
    Q_OBJECT

private slots:
    void firstLoadCreatesFolder();
    void saveBeforeLoadWritesNothing();
    void nothingForMissingOrNull();
    void assignmentStaysInMemoryUntilSave();
    void rejectedFileIsKeptAsBackup_data();
    void rejectedFileIsKeptAsBackup();
    void damagedFilesInARowAreAllKept();
    void backupTakesTheFirstFreeName_data();
    void backupTakesTheFirstFreeName();
    void handEditedMembersSurvive_data();
    void handEditedMembersSurvive();
    void lockedFileIsNotReplaced();
    void lockedFolderTakesNoNewFile_data();
    void lockedFolderTakesNoNewFile();
    void unreadableFileIsNeverOverwritten_data();
    void unreadableFileIsNeverOverwritten();
    void folderThatCannotBeMade_data();
    void folderThatCannotBeMade();
    void readerConversions_data();
    void readerConversions();
    void oneClaimPerFile_data();
    void oneClaimPerFile();
    void runtimeFolderOnlyWhenNeeded();
};

void tst_Prefs::firstLoadCreatesFolder()
{
    TempHome home;
    QVERIFY(!QFileInfo::exists(home.prefsFolder()));

    Prefs store(QStringLiteral("Tolvane"));
    // With no file yet, Load returns false but still creates the folder.
    QCOMPARE(store.Load(), false);
    QVERIFY(QFileInfo(home.prefsFolder()).isDir());
    QVERIFY(!QFileInfo::exists(home.prefsFile()));
    // After Load the file's path is known, although the file does not exist yet.
    QCOMPARE(store.fileName(), home.prefsFile());

    store[QStringLiteral("AntennaIP")] = QJsonValue(QStringLiteral("192.168.1.20"));
    QVERIFY(store.Save());
    const QByteArray saved = readFile(home.prefsFile());
    QCOMPARE(parseObject(saved), QJsonObject({{QStringLiteral("AntennaIP"), QStringLiteral("192.168.1.20")}}));
    // The saved file ends right after the closing brace.
    QVERIFY(!saved.endsWith('\n'));
    QVERIFY(!saved.startsWith("\xEF\xBB\xBF"));
}

void tst_Prefs::saveBeforeLoadWritesNothing()
{
    TempHome home;
    Prefs store(QStringLiteral("Tolvane"));
    store[QStringLiteral("Top")] = QJsonValue(qint64(50));
    // With no Load, the store has no place to write, so Save fails and no folder is made.
    QCOMPARE(store.Save(), false);
    QVERIFY(!QFileInfo::exists(home.prefsFolder()));
    QVERIFY(store.fileName().isEmpty());
}

void tst_Prefs::nothingForMissingOrNull()
{
    TempHome home;
    QVERIFY(writeFile(home.prefsFile(), R"({"Radio": null, "AntennaPort": ""})"));
    Prefs store(QStringLiteral("Tolvane"));
    QVERIFY(store.Load());
    // A null member reads as nothing, just as a missing one does.
    QVERIFY(store[QStringLiteral("Radio")].isNothing());
    QVERIFY(store[QStringLiteral("AntennaIP")].isNothing());
    // An empty string is a value, not nothing.
    QVERIFY(!store[QStringLiteral("AntennaPort")].isNothing());
    QCOMPARE(store[QStringLiteral("Radio")].text(), QString());
    // Nothing reads as an empty text and as 0.
    QCOMPARE(store[QStringLiteral("AntennaIP")].int64(), 0);
}

void tst_Prefs::assignmentStaysInMemoryUntilSave()
{
    TempHome home;
    const QByteArray original = R"({"AntennaPort": "23", "AntennaComType": 0})";
    QVERIFY(writeFile(home.prefsFile(), original));
    Prefs store(QStringLiteral("Tolvane"));
    QVERIFY(store.Load());

    store[QStringLiteral("AntennaSerialBaud")] = QJsonValue(QStringLiteral("9600"));
    store[QStringLiteral("AntennaComType")] = QJsonValue(qint64(1));
    QCOMPARE(store[QStringLiteral("AntennaSerialBaud")].value(), QJsonValue(QStringLiteral("9600")));
    QCOMPARE(store[QStringLiteral("AntennaComType")].int64(), 1);
    // Assigning changes memory only; the file is untouched until Save.
    QCOMPARE(readFile(home.prefsFile()), original);

    QVERIFY(store.Save());
    const QByteArray saved = readFile(home.prefsFile());
    // Integers are written without a fraction, so 1 never becomes 1.0.
    QVERIFY2(!saved.contains(".0"), saved.constData());

    Prefs reread(QStringLiteral("Tolvane"));
    QVERIFY(reread.Load());
    // Digits held as text stay text; integers stay integers.
    QCOMPARE(reread[QStringLiteral("AntennaPort")].value().type(), QJsonValue::String);
    QCOMPARE(reread[QStringLiteral("AntennaSerialBaud")].value().type(), QJsonValue::String);
    QCOMPARE(reread[QStringLiteral("AntennaSerialBaud")].text(), QStringLiteral("9600"));
    QVERIFY(storedAsInteger(reread[QStringLiteral("AntennaComType")].value()));
    QCOMPARE(reread[QStringLiteral("AntennaComType")].int64(), 1);
}

void tst_Prefs::rejectedFileIsKeptAsBackup_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row is content that Load refuses: bad JSON, or JSON whose top level is not an object.
    QTest::newRow("zero length") << QByteArray("");
    QTest::newRow("cut off inside the object") << QByteArray(R"({"AntennaIP": "10.0.0.5", "AntennaPo)");
    QTest::newRow("only white space") << QByteArray("  \n");
    QTest::newRow("trailing garbage") << QByteArray(R"({"Top": 50} x)");
    QTest::newRow("invalid UTF-8") << QByteArray("{\"Radio\": \"\xff\xfe\"}");
    QTest::newRow("top level is an array") << QByteArray(R"([{"AntennaIP": "10.0.0.5"}])");
    QTest::newRow("top level is a text") << QByteArray(R"("AntennaIP")");
    QTest::newRow("top level is a number") << QByteArray("14200");
    QTest::newRow("top level is null") << QByteArray("null");
}

void tst_Prefs::rejectedFileIsKeptAsBackup()
{
    QFETCH(QByteArray, content);
    TempHome home;
    QVERIFY(writeFile(home.prefsFile(), content));

    Prefs store(QStringLiteral("Tolvane"));
    store[QStringLiteral("Top")] = QJsonValue(qint64(50));
    // Load fails but keeps the members already assigned in memory.
    QCOMPARE(store.Load(), false);
    QCOMPARE(store[QStringLiteral("Top")].value(), QJsonValue(qint64(50)));
    QVERIFY(store[QStringLiteral("AntennaIP")].isNothing());
    const QString backup = home.prefsFile() + QStringLiteral(".bak");
    // The refused bytes are kept exactly, beside the file, under .bak.
    QVERIFY(QFileInfo::exists(backup));
    QCOMPARE(readFile(backup), content);

    // The save replaces the bad file with what is in memory and leaves the backup alone.
    QVERIFY(store.Save());
    QCOMPARE(parseObject(readFile(home.prefsFile())), QJsonObject({{QStringLiteral("Top"), 50}}));
    QCOMPARE(readFile(backup), content);
}

void tst_Prefs::damagedFilesInARowAreAllKept()
{
    TempHome home;
    const QString backup = home.prefsFile() + QStringLiteral(".bak");
    const QString second = home.prefsFile() + QStringLiteral(".1.bak");
    const QByteArray first = R"({"AntennaIP": "10.0.0.5", "Band20Frequency": 14)";
    const QByteArray then = R"({"AntennaIP": "10.0.0.6", "Radio": "10.0.0.)";

    // Each round damages the file again and saves; the second backup goes to .1.bak because .bak
    // is taken.
    for (const QByteArray &damaged : {first, then}) {
        QVERIFY(writeFile(home.prefsFile(), damaged));
        Prefs store(QStringLiteral("Tolvane"));
        QCOMPARE(store.Load(), false);
        store[QStringLiteral("Top")] = QJsonValue(qint64(50));
        QVERIFY(store.Save());
    }
    QCOMPARE(readFile(backup), first);
    QCOMPARE(readFile(second), then);

    // A file that loads makes no backup of its own.
    Prefs store(QStringLiteral("Tolvane"));
    QVERIFY(store.Load());
    // Hidden entries are listed too, so a stray temporary file would also fail the check.
    QCOMPARE(QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"Tolvane.prefs", "Tolvane.prefs.1.bak", "Tolvane.prefs.bak"}));
}

void tst_Prefs::backupTakesTheFirstFreeName_data()
{
    // Entries beside the file before the start: a plain name is a file, "/" ends a
    // folder's name and "@" a link's that leads nowhere.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("backup");

    QTest::newRow("two backups") << QStringList{"Tolvane.prefs.bak", "Tolvane.prefs.1.bak"}
                                 << "Tolvane.prefs.2.bak";
    // A gap is reused: .1 is free while .2 is taken.
    QTest::newRow("a gap is filled") << QStringList{"Tolvane.prefs.bak", "Tolvane.prefs.2.bak"}
                                     << "Tolvane.prefs.1.bak";
    QTest::newRow("a folder has the name") << QStringList{"Tolvane.prefs.bak/"} << "Tolvane.prefs.1.bak";
    QTest::newRow("a link to nowhere has the name") << QStringList{"Tolvane.prefs.bak@"} << "Tolvane.prefs.1.bak";
}

void tst_Prefs::backupTakesTheFirstFreeName()
{
    QFETCH(QStringList, before);
    QFETCH(QString, backup);
    TempHome home;
    const QByteArray damaged = R"({"AntennaIP": "10.0.0.5", "AntennaPo)";
    QVERIFY(writeFile(home.prefsFile(), damaged));
    const QDir folder(home.prefsFolder());
    const QString nowhere = home.path() + QStringLiteral("/nowhere");
    for (const QString &entry : std::as_const(before)) {
        // The trailing marker is not part of the entry's name.
        const QString path = folder.filePath(entry.chopped(entry.endsWith(u'/') || entry.endsWith(u'@') ? 1 : 0));
        if (entry.endsWith(u'/'))
            QVERIFY(folder.mkpath(path));
        else if (entry.endsWith(u'@'))
            QVERIFY(QFile::link(nowhere, path));
        else
            QVERIFY(writeFile(path, "older backup " + entry.toUtf8()));
    }

    Prefs store(QStringLiteral("Tolvane"));
    QCOMPARE(store.Load(), false);
    // The damaged bytes go to the expected name.
    QCOMPARE(readFile(folder.filePath(backup)), damaged);
    for (const QString &entry : std::as_const(before)) {
        if (entry.endsWith(u'/'))
            QVERIFY(QFileInfo(folder.filePath(entry)).isDir());
        else if (entry.endsWith(u'@'))
            QVERIFY(!QFileInfo::exists(nowhere));
        else
            QCOMPARE(readFile(folder.filePath(entry)), "older backup " + entry.toUtf8());
    }
}

void tst_Prefs::handEditedMembersSurvive_data()
{
    QTest::addColumn<QByteArray>("member");  // as a person would type it into the file
    QTest::addColumn<QByteArray>("written");  // how the value must appear in the saved file; empty: compare values only

    QTest::newRow("unknown text") << QByteArray(R"("Callsign": "N0CALL")") << QByteArray(R"("N0CALL")");
    QTest::newRow("digits as text") << QByteArray(R"("AntennaPort": "23")") << QByteArray(R"("23")");
    QTest::newRow("integer") << QByteArray(R"("Band20Frequency": 14250)") << QByteArray("14250");
    QTest::newRow("negative integer") << QByteArray(R"("Left": -1200)") << QByteArray("-1200");
    // 2^53 + 1 has no exact double, so the value must survive as an integer.
    QTest::newRow("integer past double precision")
        << QByteArray(R"("Serial": 9007199254740993)") << QByteArray("9007199254740993");
    QTest::newRow("smallest 64-bit integer")
        << QByteArray(R"("Floor": -9223372036854775808)") << QByteArray("-9223372036854775808");
    QTest::newRow("fraction") << QByteArray(R"("Gain": 2.5)") << QByteArray("2.5");
    QTest::newRow("small fraction") << QByteArray(R"("Step": 0.1)") << QByteArray("0.1");
    QTest::newRow("true") << QByteArray(R"("Flag": true)") << QByteArray("true");
    QTest::newRow("false") << QByteArray(R"("Flag": false)") << QByteArray("false");
    QTest::newRow("null") << QByteArray(R"("Radio": null)") << QByteArray("null");
    QTest::newRow("text outside ASCII") << QByteArray(R"("Owner": "Grüße €")") << QByteArray(R"("Grüße €")");
    QTest::newRow("escaped characters")
        << QByteArray(R"("Note": "tab\tquote\"slash\\")") << QByteArray(R"("tab\tquote\"slash\\")");
    QTest::newRow("array of every kind")
        << QByteArray(R"("Memories": [7150, "14.2", 3.5, true, null, {"k": []}])") << QByteArray();
    QTest::newRow("nested object") << QByteArray(R"("Station": {"Rig": {"Port": 4992}, "Bands": []})")
                                   << QByteArray();
}

void tst_Prefs::handEditedMembersSurvive()
{
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, written);
    TempHome home;
    // The member goes after Top, on its own indented line, as a person editing the file would
    // write it.
    const QByteArray content = "{\n  \"Top\": 50,\n  " + member + "\n}\n";
    QVERIFY(writeFile(home.prefsFile(), content));
    const QJsonObject original = parseObject(content);
    // Guards the row itself: it must parse to exactly two members.
    QCOMPARE(original.size(), 2);

    Prefs store(QStringLiteral("Tolvane"));
    QVERIFY(store.Load());
    QVERIFY(store.Save());
    const QByteArray saved = readFile(home.prefsFile());
    const QJsonObject reread = parseObject(saved);

    QCOMPARE(reread, original);
    QJsonObject others = original;
    others.remove(QStringLiteral("Top"));
    // The hand-edited member's key, the one that is not Top.
    const QString key = others.keys().first();
    QCOMPARE(reread.value(key).type(), original.value(key).type());
    // An integer must stay an integer and a fraction a fraction.
    QCOMPARE(storedAsInteger(reread.value(key)), storedAsInteger(original.value(key)));
    if (!written.isEmpty())
        QVERIFY2(saved.contains(": " + written), saved.constData());
}

void tst_Prefs::lockedFileIsNotReplaced()
{
    TempHome home;
    const QByteArray original = R"({"AntennaIP": "10.0.0.5", "Band20Frequency": 14200})";
    QVERIFY(writeFile(home.prefsFile(), original));
    // The file itself is read-only; the folder stays writable.
    QVERIFY(QFile::setPermissions(home.prefsFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    Prefs store(QStringLiteral("Tolvane"));
    QVERIFY(store.Load());
    store[QStringLiteral("AntennaIP")] = QJsonValue(QStringLiteral("10.0.0.9"));
    // The save fails and the file keeps its old content, while the new value stays in memory.
    QCOMPARE(store.Save(), false);
    QCOMPARE(readFile(home.prefsFile()), original);
    QCOMPARE(store[QStringLiteral("AntennaIP")].text(), QStringLiteral("10.0.0.9"));
    // A failed save leaves neither a temporary file nor a backup behind.
    QCOMPARE(QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tolvane.prefs"});

    // Once the user unlocks the file, the next save goes through with what was assigned.
    QVERIFY(QFile::setPermissions(home.prefsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QVERIFY(store.Save());
    QCOMPARE(parseObject(readFile(home.prefsFile())).value(QStringLiteral("AntennaIP")), QJsonValue("10.0.0.9"));
}

void tst_Prefs::lockedFolderTakesNoNewFile_data()
{
    QTest::addColumn<bool>("folderLocked");
    QTest::addColumn<QString>("file");  // "writable", "locked" or "missing"
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("replaced");  // a new file took the old one's place

    // In an open folder the new file is renamed over the old one, so the inode changes; in a
    // locked folder the existing file is rewritten in place.
    QTest::newRow("open folder: replaced by a rename") << false << "writable" << true << true;
    QTest::newRow("locked folder: rewritten in place") << true << "writable" << true << false;
    // A locked folder with a locked file leaves no way to save.
    QTest::newRow("locked folder, locked file") << true << "locked" << false << false;
    // A locked folder without the file cannot take a new one.
    QTest::newRow("locked folder, no file yet") << true << "missing" << false << false;
}

// Root could write into any folder, so the store goes by the folder's owner-write bit as it
// does for the file's: the case means the same for root and for an ordinary user.
void tst_Prefs::lockedFolderTakesNoNewFile()
{
    QFETCH(bool, folderLocked);
    QFETCH(QString, file);
    QFETCH(bool, saved);
    QFETCH(bool, replaced);

    TempHome home;
    const QByteArray original = R"({"AntennaIP": "10.0.0.5", "Band20Frequency": 14200})";
    Prefs store(QStringLiteral("Tolvane"));
    if (file == QLatin1String("missing")) {
        QCOMPARE(store.Load(), false);
    } else {
        QVERIFY(writeFile(home.prefsFile(), original));
        QVERIFY(store.Load());
    }
    if (file == QLatin1String("locked"))
        QVERIFY(QFile::setPermissions(home.prefsFile(), QFileDevice::ReadOwner));
    // Taken before the save, so that a replacement by rename can be told from a rewrite in place.
    const ino_t before = inode(home.prefsFile());
    store[QStringLiteral("AntennaIP")] = QJsonValue(QStringLiteral("10.0.0.9"));

    // Held in an optional, so the lock can end before the checks read and list the folder.
    std::optional<LockedFolder> lock;
    if (folderLocked) {
        lock.emplace(home.prefsFolder());
        QVERIFY(lock->locked());
    }
    QCOMPARE(store.Save(), saved);
    // The folder is unlocked before reading, so the checks do not depend on its permissions.
    lock.reset();

    const QByteArray content = readFile(home.prefsFile());
    if (saved) {
        QCOMPARE(parseObject(content).value(QStringLiteral("AntennaIP")), QJsonValue("10.0.0.9"));
        QCOMPARE(parseObject(content).value(QStringLiteral("Band20Frequency")), QJsonValue(14200));
    } else if (file == QLatin1String("missing")) {
        QVERIFY(!QFileInfo::exists(home.prefsFile()));
    } else {
        QCOMPARE(content, original);
    }
    // The inode changes only when a new file has taken the old one's place.
    QCOMPARE(inode(home.prefsFile()) != before, replaced);
    const QStringList left = file == QLatin1String("missing") ? QStringList() : QStringList{"Tolvane.prefs"};
    // No temporary file is left in any case.
    QCOMPARE(QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden), left);
    // A failed save still keeps the assigned value in memory.
    QCOMPARE(store[QStringLiteral("AntennaIP")].text(), QStringLiteral("10.0.0.9"));
}

void tst_Prefs::unreadableFileIsNeverOverwritten_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("folder in place of the file") << "folder";
    QTest::newRow("file without read permission") << "no read permission";
    QTest::newRow("damaged file in a folder that takes no backup") << "backup blocked";
    QTest::newRow("damaged file whose backup is cut off") << "backup cut off";
}

// Whatever keeps the store from seeing the file's settings also keeps it from writing over them.
void tst_Prefs::unreadableFileIsNeverOverwritten()
{
    QFETCH(QString, how);
    // Root ignores the missing read permission, so the case would not apply.
    if (how == QLatin1String("no read permission") && geteuid() == 0)
        QSKIP("root reads any file");
    if (how == QLatin1String("backup cut off") && !FileSizeLimit::available)
        QSKIP("no limit on the size of a file can be set here");
    TempHome home;
    const QByteArray damaged = R"({"AntennaIP": "10.0.)";
    // A cut-off backup is made from one longer than the limit set below.
    const QByteArray original = how == QLatin1String("backup blocked")   ? damaged
                                : how == QLatin1String("backup cut off") ? damaged + QByteArray(64 * 1024, '0')
                                                                         : QByteArray(R"({"AntennaIP": "10.0.0.5"})");
    std::optional<LockedFolder> lock;
    std::optional<FileSizeLimit> limit;
    if (how == QLatin1String("folder")) {
        // mkpath makes a folder at the very path of the file.
        QVERIFY(QDir().mkpath(home.prefsFile()));
    } else {
        QVERIFY(writeFile(home.prefsFile(), original));
        if (how == QLatin1String("no read permission")) {
            // Write permission only: the file cannot be read.
            QVERIFY(QFile::setPermissions(home.prefsFile(), QFileDevice::WriteOwner));
        } else if (how == QLatin1String("backup blocked")) {
            lock.emplace(home.prefsFolder());
            QVERIFY(lock->locked());
        } else {
            // 4 KiB is below the size of the damaged content, so its backup copy comes out short.
            limit.emplace(4 * 1024);
            QVERIFY(limit->set());
        }
    }

    Prefs store(QStringLiteral("Tolvane"));
    store[QStringLiteral("Top")] = QJsonValue(qint64(50));
    QString message;
    // The message must name the file, so Load has to throw PrefsFileError; otherwise the message
    // stays empty and the check fails.
    try {
        store.Load();
    } catch (const PrefsFileError &error) {
        message = QString::fromStdString(error.what());
    }
    // The cap is lifted before anything else is written.
    limit.reset();
    QVERIFY2(message.contains(home.prefsFile()), qPrintable(message));
    // The member assigned before Load survives the failure.
    QCOMPARE(store[QStringLiteral("Top")].int64(), 50);

    // After such a failure, Save refuses to write.
    QCOMPARE(store.Save(), false);
    lock.reset();
    if (how == QLatin1String("folder")) {
        QVERIFY(QFileInfo(home.prefsFile()).isDir());
        QCOMPARE(QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    } else {
        // Read permission is given back so the content can be compared.
        QVERIFY(QFile::setPermissions(home.prefsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readFile(home.prefsFile()), original);
        // Only the file remains: no backup and no temporary file.
        QCOMPARE(QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tolvane.prefs"});
    }
}

void tst_Prefs::folderThatCannotBeMade_data()
{
    QTest::addColumn<QString>("blocker");  // a plain file that stands where a folder has to be
    QTest::newRow("a file named Tolvane") << QStringLiteral("share/Tolvane");
    QTest::newRow("the data folder is a file") << QStringLiteral("share");
}

void tst_Prefs::folderThatCannotBeMade()
{
    QFETCH(QString, blocker);
    TempHome home;
    // A plain file stands where a folder of the store's path has to be made.
    QVERIFY(writeFile(home.path() + u'/' + blocker, "not a folder"));

    Prefs store(QStringLiteral("Tolvane"));
    QString message;
    try {
        store.Load();
    } catch (const PrefsFileError &error) {
        message = QString::fromStdString(error.what());
    }
    // The error names the folder that could not be made, and the store has no file place, so Save
    // fails.
    QVERIFY2(message.contains(home.prefsFolder()), qPrintable(message));
    QVERIFY(store.fileName().isEmpty());
    QCOMPARE(store.Save(), false);
    // The blocking file is left untouched.
    QCOMPARE(readFile(home.path() + u'/' + blocker), QByteArray("not a folder"));
}

void tst_Prefs::readerConversions_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Missing, null and empty text all read as an empty text and as 0.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QString() << qint64(0);
    QTest::newRow("null") << QJsonValue() << QString() << qint64(0);
    QTest::newRow("empty text") << QJsonValue(QString()) << QString() << qint64(0);
    QTest::newRow("baud rate as text") << QJsonValue("9600") << QStringLiteral("9600") << qint64(9600);
    // The number is taken from the start of the text: " 23 tcp" gives 23.
    QTest::newRow("text with leading blanks and a unit") << QJsonValue(" 23 tcp") << QStringLiteral(" 23 tcp")
                                                         << qint64(23);
    QTest::newRow("negative text") << QJsonValue("-7") << QStringLiteral("-7") << qint64(-7);
    // A fraction is cut toward zero: 14.2 gives 14, and -2.5 gives -2.
    QTest::newRow("text with a fraction") << QJsonValue("14.2") << QStringLiteral("14.2") << qint64(14);
    QTest::newRow("text that is no number") << QJsonValue("COM3") << QStringLiteral("COM3") << qint64(0);
    // A number too large for 64 bits stops at the largest qint64 and does not wrap.
    QTest::newRow("text past 64 bits") << QJsonValue("99999999999999999999") << QStringLiteral("99999999999999999999")
                                       << max;
    QTest::newRow("integer") << QJsonValue(qint64(14200)) << QStringLiteral("14200") << qint64(14200);
    QTest::newRow("negative integer") << QJsonValue(qint64(-1)) << QStringLiteral("-1") << qint64(-1);
    // An integer beyond double precision is kept exact, both as text and as number.
    QTest::newRow("integer past double precision") << QJsonValue(qint64(9007199254740993))
                                                   << QStringLiteral("9007199254740993") << qint64(9007199254740993);
    QTest::newRow("largest integer") << QJsonValue(max) << QStringLiteral("9223372036854775807") << max;
    QTest::newRow("smallest integer") << QJsonValue(min) << QStringLiteral("-9223372036854775808") << min;
    QTest::newRow("fraction") << QJsonValue(14.75) << QStringLiteral("14.75") << qint64(14);
    QTest::newRow("negative fraction") << QJsonValue(-2.5) << QStringLiteral("-2.5") << qint64(-2);
    // 1e300 is written in exponent form and as a number stops at the largest qint64.
    QTest::newRow("fraction past 64 bits") << QJsonValue(1e300) << QStringLiteral("1e+300") << max;
    // true reads as 1, false as 0.
    QTest::newRow("true") << QJsonValue(true) << QStringLiteral("true") << qint64(1);
    QTest::newRow("false") << QJsonValue(false) << QStringLiteral("false") << qint64(0);
    // Arrays and objects give an empty text and 0.
    QTest::newRow("array") << QJsonValue(QJsonArray{1, 2}) << QString() << qint64(0);
    QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}) << QString() << qint64(0);
}

void tst_Prefs::readerConversions()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QCOMPARE(toText(value), text);
    QCOMPARE(toInt64(value), number);
}

void tst_Prefs::oneClaimPerFile_data()
{
    QTest::addColumn<bool>("folderLocked");
    QTest::addColumn<QString>("first");  // how the first claim stands when the second store tries
    QTest::addColumn<Prefs::Claim>("second");

    QTest::newRow("held") << false << "held" << Prefs::Claim::HeldByAnotherCopy;
    // A lock naming another machine is held even an hour after it was written.
    QTest::newRow("held on another machine for an hour") << false << "elsewhere" << Prefs::Claim::HeldOnAnotherMachine;
    // A lock whose process has ended on this machine is taken over.
    QTest::newRow("left by a process that is gone") << false << "holder gone" << Prefs::Claim::Taken;
    QTest::newRow("held, in a locked folder") << true << "held" << Prefs::Claim::HeldByAnotherCopy;
}

// Each store stands for one running copy: one at a time holds the file, until it is released
// or its process has ended.
void tst_Prefs::oneClaimPerFile()
{
    QFETCH(bool, folderLocked);
    QFETCH(QString, first);
    QFETCH(Prefs::Claim, second);
    TempHome home;
    const QString lockFile = home.prefsFile() + QStringLiteral(".lock");
    const QByteArray original = R"({"AntennaIP": "10.0.0.5"})";
    QVERIFY(writeFile(home.prefsFile(), original));
    std::optional<LockedFolder> lock;
    if (folderLocked) {
        lock.emplace(home.prefsFolder());
        QVERIFY(lock->locked());
    }

    auto holder = std::make_unique<Prefs>(QStringLiteral("Tolvane"));
    // Before locateFile the store does not know where the file is, so it cannot claim it.
    QCOMPARE(holder->claimFile(), Prefs::Claim::NotPossible);  // the file's place is not known yet
    holder->locateFile();
    QCOMPARE(holder->claimFile(), Prefs::Claim::Taken);
    // In a locked folder no lock file appears beside the prefs file, yet the claim is still taken.
    QCOMPARE(QFileInfo::exists(lockFile), !folderLocked);
    if (first == QLatin1String("elsewhere")) {
        // A home shared between machines: nothing here can tell whether that copy still
        // runs, and its lock is not stale for being old.
        holder.reset();
        QFile held(lockFile);
        QVERIFY(held.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        // A lock written by hand whose third line names the other machine, as claimHolder reports
        // below; its age of an hour must not free it.
        QVERIFY(held.write("4242\ntolvane\nelsewhere\n") > 0 && held.flush());
        QVERIFY(held.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    } else if (first == QLatin1String("holder gone")) {
        // What a copy that was killed leaves behind: its lock, naming a process that has ended.
        QList<QByteArray> lines = readFile(lockFile).split('\n');
        holder.reset();
        const qint64 gone = goneProcess();
        QVERIFY(gone > 0);
        // The first line now names an ended process, and the lock is written back as a killed copy
        // would have left it.
        lines[0] = QByteArray::number(gone);
        QVERIFY(writeFile(lockFile, lines.join('\n')));
    }

    Prefs other(QStringLiteral("Tolvane"));
    other.locateFile();
    // Held or held elsewhere gives the matching claim; a lock left behind by an ended process is
    // taken over.
    QCOMPARE(other.claimFile(), second);
    if (second == Prefs::Claim::HeldOnAnotherMachine) {
        QCOMPARE(other.claimHolder().machine, QStringLiteral("elsewhere"));
        QCOMPARE(other.claimHolder().lockFile, lockFile);
    }
    // Claiming never touches the settings file.
    QCOMPARE(readFile(home.prefsFile()), original);
    const QStringList entries = folderLocked ? QStringList{"Tolvane.prefs"}
                                             : QStringList{"Tolvane.prefs", "Tolvane.prefs.lock"};
    // The lock file is still there: held, held elsewhere, or taken over.
    QCOMPARE(QDir(home.prefsFolder()).entryList(QDir::Files | QDir::Hidden), entries);

    // Released, the claim is free for the next one.
    if (first == QLatin1String("held")) {
        holder.reset();
        // Releasing the claim removes the lock file.
        QVERIFY(!QFileInfo::exists(lockFile));
        Prefs next(QStringLiteral("Tolvane"));
        next.locateFile();
        // With the lock gone, a new store takes the claim.
        QCOMPARE(next.claimFile(), Prefs::Claim::Taken);
    }
}

// Where no runtime folder is set, Qt warns on stderr each time it is asked for one: a start
// whose folder takes the lock beside the file has no need to ask.
void tst_Prefs::runtimeFolderOnlyWhenNeeded()
{
    TempHome home;
    QVERIFY(writeFile(home.prefsFile(), R"({"AntennaIP": "10.0.0.5"})"));
    // With no runtime folder set, asking Qt for one would print a warning.
    qunsetenv("XDG_RUNTIME_DIR");
    // Any warning fails the case, so the store must not ask for a runtime folder here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    Prefs store(QStringLiteral("Tolvane"));
    store.locateFile();
    QCOMPARE(store.claimFile(), Prefs::Claim::Taken);
    // The folder takes the lock beside the file, so no runtime folder was needed.
    QVERIFY(QFileInfo::exists(home.prefsFile() + QStringLiteral(".lock")));
}

QTEST_GUILESS_MAIN(tst_Prefs)
#include "tst_prefs.moc"
