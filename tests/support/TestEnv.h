#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A home of its own for one test case: the preferences land in it and nowhere else.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    QString path() const { return m_dir.path(); }
    // Where the program keeps its preferences file inside this home.
    QString prefsFolder() const;
    QString prefsFile() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldData;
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

// The eighteen keys of a first start, as the program's documentation lists them.
QJsonObject firstStart();

// Writes the whole file, making its folder first when it has none.
[[nodiscard]] bool writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes. One that cannot be read gives a text that names it, so that a missing
// file never passes for an empty one.
QByteArray readFile(const QString &path);
