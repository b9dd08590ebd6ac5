#include "prefs/Prefs.h"

bool isNothing(const PrefValue &value) { return value.isNull() || value.isUndefined(); }
QString toText(const PrefValue &value) { return value.toString(); }
qint64 toInt64(const PrefValue &value) { return value.toInteger(); }

Prefs::Prefs(const QString &appName) : mAppName(appName) {}
PrefValue Prefs::Get(const QString &key) const { return mPreferences.value(key); }
bool Prefs::Load() { return false; }
bool Prefs::Save() { return false; }
void Prefs::Set(const QString &key, const PrefValue &value) { mPreferences.insert(key, value); }

namespace AppPreferences {
std::unique_ptr<Prefs> Preferences;
void Initialise(const QString &appName) { Preferences = std::make_unique<Prefs>(appName); }
} // namespace AppPreferences

Prefs &prefs() { return *AppPreferences::Preferences; }
