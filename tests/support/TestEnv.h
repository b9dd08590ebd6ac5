#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>

// The variables that say where a user's files go, each set to its folder in `home`. The
// program keeps its preferences below XDG_DATA_HOME; Qt may write below the others.
QList<std::pair<QByteArray, QString>> homeEnvironment(const QString &home);
// Makes the home's runtime folder, closed to others as Qt wants it. The other folders are
// left for the program to make, as on a first start.
bool makeRuntimeFolder(const QString &home);
// Where the program keeps its preferences file in a home.
QString prefsFolderIn(const QString &home);
QString prefsFileIn(const QString &home);
// The process id of a program that has run and ended, or 0.
qint64 goneProcess();

// A home of its own for as long as it lives: the preferences land in it and nowhere else.
// Every test program runs in one from before its first line, and a case can make its own.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    QString prefsFolder() const { return prefsFolderIn(path()); }
    QString prefsFile() const { return prefsFileIn(path()); }

private:
    QTemporaryDir m_dir;
    // Each variable as it was before, or nothing where it was unset.
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_before;
};

// Answers every modal message box at once and keeps its text.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    QStringList messages;
    int beeps = 0;
};

// A fresh in-memory store for a main window that opens no link by itself: TCP with no
// address, radio off, serial settings empty but for a usable baud rate.
void initialiseQuietPrefs();

// The eighteen keys a first start writes, each with its first-run value: the file as it
// stands before anyone has changed a setting.
QJsonObject firstStart();

// AddressSanitizer keeps freed memory in quarantine: only a plain build can tell how much
// memory a program really holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool Sanitized = true;
#elif defined(__has_feature)
inline constexpr bool Sanitized = __has_feature(address_sanitizer);
#else
inline constexpr bool Sanitized = false;
#endif

// Writes the whole file, making its folder first when it has none.
[[nodiscard]] bool writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes. One that cannot be read gives a text that names it, so that a missing
// file never passes for an empty one.
QByteArray readFile(const QString &path);
