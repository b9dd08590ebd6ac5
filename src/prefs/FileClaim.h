#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A folder the user has locked gets no new entry from us, even from a process that could
// make one (root, say).
bool folderTakesNewEntries(const QString &folder);

// Keeps every other running copy of the program off one file for as long as it is held.
class FileClaim
{
public:
    enum class Outcome { Taken, HeldByAnotherCopy, HeldOnAnotherMachine, NotPossible };
    struct Holder
    {
        QString machine;  // its host name as the lock gives it; may be empty
        QString lockFile;
    };

    FileClaim();
    ~FileClaim();

    // HeldOnAnotherMachine: the lock was made on another machine, where nothing here can tell
    // whether that copy still runs (holder says which machine and which lock). NotPossible: no
    // lock could be made, neither beside the file nor in the user's runtime folder.
    Outcome take(const QString &file);
    const Holder &holder() const { return mHolder; }

private:
    Outcome takeAt(const QString &lockFile);

    std::unique_ptr<QLockFile> mLock;
    Holder mHolder;
};
