#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

#include "prefs/FileClaim.h"

// A preference value is kept exactly as the JSON parser yields it, so that members a
// person added by hand (fractions, booleans, arrays, objects) survive every save.
// "Nothing" is a missing key or JSON null.
using PrefValue = QJsonValue;

bool isNothing(const PrefValue &value);
QString toText(const PrefValue &value);
qint64 toInt64(const PrefValue &value);
// A whole number, stored as one or as its digits in a text; none for anything else
// (a fraction, a word, a boolean, an object, nothing).
std::optional<qint64> toWholeNumber(const PrefValue &value);

// Raised by Load when the file system refuses the folder or the file; the text names it.
class PrefsFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Prefs
{
public:
    class Ref
    {
    public:
        Ref(Prefs &prefs, QString key) : m_prefs(prefs), m_key(std::move(key)) {}
        operator PrefValue() const { return m_prefs.Get(m_key); }
        Ref &operator=(const PrefValue &value)
        {
            m_prefs.Set(m_key, value);
            return *this;
        }
        PrefValue value() const { return m_prefs.Get(m_key); }
        QString text() const { return toText(value()); }
        qint64 int64() const { return toInt64(value()); }
        bool isNothing() const { return ::isNothing(value()); }

    private:
        Prefs &m_prefs;
        QString m_key;
    };

    explicit Prefs(const QString &appName);
    ~Prefs();

    PrefValue Get(const QString &key) const;
    bool Load();
    Ref operator[](const QString &key) { return Ref(*this, key); }
    PrefValue operator[](const QString &key) const { return Get(key); }
    bool Save();
    void Set(const QString &key, const PrefValue &value);

    // Where the file is, once Load has run; empty before.
    QString fileName() const { return mPreferencesFile.value_or(QString()); }

    // Finds the file's folder, making it when missing, and remembers where the file is.
    // Load starts with these steps; start-up takes them alone first, to claim the file
    // before anything is written.
    void locateFile();

    using Claim = FileClaim::Outcome;
    using Holder = FileClaim::Holder;
    // Keeps every other running copy of the program off this store's file until the store
    // is released. Needs the file's place (locateFile); NotPossible before it.
    Claim claimFile();
    const Holder &claimHolder() const { return mClaim.holder(); }

private:
    void keepDamagedFile(const QString &file, const QByteArray &text);

    QString mAppName;
    QJsonObject mPreferences;
    std::optional<QString> mPreferencesFile;
    // Set when the file could not be read or kept: saving would destroy settings we never saw.
    bool mFileUnsafe = false;
    FileClaim mClaim;
};

namespace AppPreferences {

extern std::unique_ptr<Prefs> Preferences;
void Initialise(const QString &appName);

} // namespace AppPreferences

// The one store, for code that runs after start-up has made it.
Prefs &prefs();
