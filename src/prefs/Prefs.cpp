#include "prefs/Prefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>

#include <unistd.h>

bool isNothing(const PrefValue &value)
{
    return value.isNull() || value.isUndefined();
}

namespace {

// The exact value of a number that is whole and fits, without a detour through double.
std::optional<qint64> wholeNumber(const PrefValue &value)
{
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(sentinel);
    if (whole != sentinel || value.toDouble() == -0x1p63)
        return whole;
    return std::nullopt;
}

} // namespace

QString toText(const PrefValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        if (const auto whole = wholeNumber(value))
            return QString::number(*whole);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

namespace {

qint64 clampToInt64(double number)
{
    if (std::isnan(number))
        return 0;
    if (number >= 0x1p63)
        return std::numeric_limits<qint64>::max();
    if (number < -0x1p63)
        return std::numeric_limits<qint64>::min();
    return qint64(number);  // truncates toward zero
}

// The leading whole number of a text, as a person would read "9600" or " -5 dB".
qint64 leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    quint64 magnitude = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        const unsigned digit = text.at(i).unicode() - u'0';
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void fail(const QString &text)
{
    throw PrefsFileError(text.toStdString());
}

} // namespace

qint64 toInt64(const PrefValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        // An integer read from the file keeps all 64 bits; only a fraction goes through double.
        return wholeNumber(value).value_or(clampToInt64(value.toDouble()));
    case QJsonValue::String:
        return leadingNumber(value.toString());
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

std::optional<qint64> toWholeNumber(const PrefValue &value)
{
    if (value.isDouble())
        return wholeNumber(value);
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

Prefs::Prefs(const QString &appName) : mAppName(appName) {}

Prefs::~Prefs() = default;

PrefValue Prefs::Get(const QString &key) const
{
    return mPreferences.value(key);
}

void Prefs::Set(const QString &key, const PrefValue &value)
{
    mPreferences.insert(key, value);
}

void Prefs::locateFile()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        fail(QStringLiteral("The folder for the preferences of %1 could not be found.").arg(mAppName));

    const QString folder = QDir(dataFolder).filePath(mAppName);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        fail(QStringLiteral("The preferences folder \"%1\" could not be created.").arg(nativePath(folder)));

    mPreferencesFile = QDir(folder).filePath(mAppName + QStringLiteral(".prefs"));
}

bool Prefs::Load()
{
    locateFile();
    const QString file = *mPreferencesFile;
    if (!QFileInfo::exists(file))
        return false;

    QFile input(file);
    QByteArray text;
    if (input.open(QIODevice::ReadOnly))
        text = input.readAll();
    if (!input.isOpen() || input.error() != QFileDevice::NoError) {
        // What the map holds now is not what the file holds: never write it over the file.
        mFileUnsafe = true;
        fail(QStringLiteral("The preferences file \"%1\" could not be read (%2). It is left as it is, "
                            "and changes made now will not be saved.")
                 .arg(nativePath(file), input.errorString()));
    }
    input.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        keepDamagedFile(file, text);
        return false;
    }
    mPreferences = document.object();
    return true;
}

Prefs::Claim Prefs::claimFile()
{
    return mPreferencesFile ? mClaim.take(*mPreferencesFile) : Claim::NotPossible;
}

namespace {

// Tolvane.prefs.bak first, then Tolvane.prefs.1.bak, Tolvane.prefs.2.bak, ...
QString backupName(const QString &file, int number)
{
    return number == 0 ? file + QStringLiteral(".bak") : QStringLiteral("%1.%2.bak").arg(file).arg(number);
}

// Opens the first free backup name as a new file. Made new, never opened over what stands
// there, so an entry under a name (a link to nowhere included) keeps it, even one that
// appears between our look and our making.
bool createFirstFreeBackup(const QString &file, QFile &backup)
{
    for (int number = 0;; ++number) {
        backup.setFileName(backupName(file, number));
        if (backup.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        const QFileInfo entry(backup.fileName());
        if (!entry.exists() && !entry.isSymLink())
            return false;  // the name is free, yet the folder takes no file
    }
}

// Written and on the disk, before the start-up save replaces the damaged file.
bool writeWhole(QFile &file, const QByteArray &bytes, QString *problem)
{
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *problem = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        *problem = qt_error_string(errno);
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// A file that is not our JSON object may still hold settings someone typed by hand; the
// start-up save would replace it, so its bytes go beside it first. An earlier backup may be
// the only copy of older settings, so each one takes the first free name and none is replaced.
void Prefs::keepDamagedFile(const QString &file, const QByteArray &text)
{
    // Throws: what the map holds is not what the file holds, so nothing may write over it.
    const auto cannotKeep = [this, &file](const QString &backup, const QString &problem) {
        mFileUnsafe = true;
        fail(QStringLiteral("The preferences file \"%1\" is damaged and could not be kept as \"%2\" (%3). "
                            "It is left as it is, and changes made now will not be saved.")
                 .arg(nativePath(file), nativePath(backup), problem));
    };

    if (!folderTakesNewEntries(QFileInfo(file).absolutePath()))
        cannotKeep(backupName(file, 0), QStringLiteral("the folder is locked"));

    QFile backup;
    if (!createFirstFreeBackup(file, backup))
        cannotKeep(backup.fileName(), backup.errorString());

    QString problem;
    if (!writeWhole(backup, text, &problem)) {
        backup.remove();
        cannotKeep(backup.fileName(), problem);
    }
}

bool Prefs::Save()
{
    if (!mPreferencesFile || mFileUnsafe)
        return false;
    const QString &file = *mPreferencesFile;

    // A file the user has locked stays as it is, even for a process that could replace it.
    const QFileInfo existing(file);
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner))
        return false;

    QByteArray text = QJsonDocument(mPreferences).toJson(QJsonDocument::Indented);
    while (text.endsWith('\n'))
        text.chop(1);

    // Written beside the old file and renamed over it, so a crash or a full disk never
    // leaves a cut-off file behind; but not in a folder the user has locked.
    if (folderTakesNewEntries(existing.absolutePath())) {
        QSaveFile output(file);
        if (output.open(QIODevice::WriteOnly))
            return output.write(text) == text.size() && output.commit();
    }
    // The folder takes no new file (locked, someone else's, immutable): a writable file
    // already in it is rewritten where it stands, rather than never saved at all.
    QFile output(file);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly))
        return false;
    const bool written = output.write(text) == text.size() && output.flush();
    output.close();
    return written && output.error() == QFileDevice::NoError;
}

namespace AppPreferences {

std::unique_ptr<Prefs> Preferences;

void Initialise(const QString &appName)
{
    Preferences = std::make_unique<Prefs>(appName);
}

} // namespace AppPreferences

Prefs &prefs()
{
    return *AppPreferences::Preferences;
}
