#include "prefs/FileClaim.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cstdlib>

bool folderTakesNewEntries(const QString &folder)
{
    return QFileInfo(folder).permissions() & QFileDevice::WriteOwner;
}

namespace {

// A live copy writes its lock's content as it makes the file, so a lock still without one
// this long after was left half made (a crash, a full disk, a folder copied or restored).
constexpr qint64 HalfMadeLockSeconds = 5;

bool isHalfMade(const QLockFile &lock, const QString &lockFile)
{
    qint64 pid = 0;
    QString machine;
    QString appName;
    if (lock.getLockInfo(&pid, &machine, &appName))
        return false;
    // A clock set back must not keep it fresh for good.
    const QDateTime changed = QFileInfo(lockFile).lastModified();
    return changed.isValid() && std::abs(changed.secsTo(QDateTime::currentDateTime())) > HalfMadeLockSeconds;
}

// Qt gives no lock up by age, and cannot read who holds a half-made one; such a lock would
// keep every start out for good.
bool clearHalfMadeLock(QLockFile &lock, const QString &lockFile)
{
    // Two starts may find it at once. Under this second lock only one looks again and clears
    // it, and the lock a start makes meanwhile has content or is new, so it stays.
    QLockFile clearing(lockFile + QStringLiteral(".rmlock"));
    return clearing.tryLock(0) && isHalfMade(lock, lockFile) && lock.removeStaleLockFile();
}

// Qt looks at the process behind a lock only on the machine that made it: the one whose id
// the lock carries on its fourth line or, in a lock without one, whose host name it gives.
bool madeOnThisMachine(const QString &lockFile, const QString &machine)
{
    QFile lock(lockFile);
    const QList<QByteArray> lines = lock.open(QIODevice::ReadOnly) ? lock.readAll().split('\n') : QList<QByteArray>();
    const QByteArray machineId = lines.value(3).trimmed();
    if (!machineId.isEmpty())
        return machineId == QSysInfo::machineUniqueId();
    return machine.isEmpty() || machine == QSysInfo::machineHostName();
}

} // namespace

FileClaim::FileClaim() = default;

FileClaim::~FileClaim() = default;

FileClaim::Outcome FileClaim::take(const QString &path)
{
    if (mLock)
        return Outcome::Taken;
    const QFileInfo file(path);
    if (folderTakesNewEntries(file.absolutePath())) {
        const Outcome beside = takeAt(file.absoluteFilePath() + QStringLiteral(".lock"));
        if (beside != Outcome::NotPossible)
            return beside;
    }

    // A folder that takes no lock still has to keep two copies apart: the claim then goes
    // into the user's runtime folder, under a name made from the file's place. Only then:
    // where no runtime folder is set, Qt warns on every question for it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return Outcome::NotPossible;
    const QString place = QFileInfo(file.absolutePath()).canonicalFilePath() + u'/' + file.fileName();
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(place), QCryptographicHash::Sha1);
    return takeAt(QDir(runtime).filePath(
        QStringLiteral("%1-%2.lock").arg(file.fileName(), QString::fromLatin1(hash.toHex().left(16)))));
}

FileClaim::Outcome FileClaim::takeAt(const QString &lockFile)
{
    auto lock = std::make_unique<QLockFile>(lockFile);
    // A copy may run for weeks: its lock goes stale only when the process that took it
    // is gone, never with age.
    lock->setStaleLockTime(0);
    bool taken = lock->tryLock(0);
    if (!taken && lock->error() == QLockFile::LockFailedError && clearHalfMadeLock(*lock, lockFile))
        taken = lock->tryLock(0);
    if (taken) {
        mLock = std::move(lock);
        return Outcome::Taken;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return Outcome::NotPossible;

    qint64 pid = 0;
    QString machine;
    QString appName;
    if (lock->getLockInfo(&pid, &machine, &appName) && !madeOnThisMachine(lockFile, machine)) {
        mHolder = {machine, lockFile};
        return Outcome::HeldOnAnotherMachine;
    }
    // Qt has found the copy that made the lock alive, or the lock is half made and new.
    return Outcome::HeldByAnotherCopy;
}
