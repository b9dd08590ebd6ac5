#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Messages.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

TempHome::TempHome() : m_oldHome(qgetenv("HOME")), m_oldData(qgetenv("XDG_DATA_HOME"))
{
    qputenv("HOME", m_dir.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/share")).toLocal8Bit());
}

TempHome::~TempHome()
{
    qputenv("HOME", m_oldHome);
    qputenv("XDG_DATA_HOME", m_oldData);
}

QString TempHome::prefsFolder() const
{
    return m_dir.path() + QStringLiteral("/share/Tolvane");
}

QString TempHome::prefsFile() const
{
    return prefsFolder() + QStringLiteral("/Tolvane.prefs");
}

MessageRecorder::MessageRecorder()
{
    platform::setMessageAnswerForTesting([this](const QString &text) { messages.append(text); });
    platform::setBeepHookForTesting([this] { ++beeps; });
}

MessageRecorder::~MessageRecorder()
{
    platform::setMessageAnswerForTesting({});
    platform::setBeepHookForTesting({});
}

void initialiseQuietPrefs()
{
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    prefs()[PrefKeys::Radio] = QString(PrefKeys::RadioOff);
    prefs()[PrefKeys::AntennaComType] = 0;
    prefs()[PrefKeys::AntennaIP] = QString();
    prefs()[PrefKeys::AntennaPort] = QString();
    prefs()[PrefKeys::AntennaSerialPort] = QString();
    prefs()[PrefKeys::AntennaSerialBaud] = QStringLiteral("9600");
}

QJsonObject firstStart()
{
    return QJsonObject{
        {"AntennaIP", ""},
        {"AntennaPort", ""},
        {"AntennaSerialPort", ""},
        {"AntennaSerialBaud", ""},
        {"AntennaComType", 0},
        {"Top", 50},
        {"Left", 1},
        {"Radio", "0.0.0.0"},
        {"Band80Frequency", 3650},
        {"Band60Frequency", 5125},
        {"Band40Frequency", 7150},
        {"Band30Frequency", 10125},
        {"Band20Frequency", 14200},
        {"Band17Frequency", 18125},
        {"Band15Frequency", 21200},
        {"Band12Frequency", 24915},
        {"Band10Frequency", 28300},
        {"Band6Frequency", 50300},
    };
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(cannot read " + QFile::encodeName(path) + ')';
    return file.readAll();
}
