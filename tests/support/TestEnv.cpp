/*
 * Gives each test program a home of its own. HOME and the XDG variables point at folders below a
 * temporary directory. A TempHome sets them when made and puts back the previous values when it
 * ends, and one lives for the whole process. Message boxes and beeps go to a recorder instead of
 * the screen. A quiet in-memory preference store opens no link. The file also holds the first-run
 * preference values and file helpers whose failures stay visible in checks.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/Messages.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

QList<std::pair<QByteArray, QString>> homeEnvironment(const QString &home)
{
    return {
        {"HOME", home},
        {"XDG_DATA_HOME", home + QStringLiteral("/share")},
        {"XDG_CONFIG_HOME", home + QStringLiteral("/config")},
        {"XDG_RUNTIME_DIR", home + QStringLiteral("/run")},
    };
}

bool makeRuntimeFolder(const QString &home)
{
    const QString runtime = home + QStringLiteral("/run");
    // Owner read, write and search only, that is mode 0700; the result is true only if both the
    // folder and its permissions were set.
    return QDir().mkpath(runtime)
           && QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString prefsFolderIn(const QString &home)
{
    return home + QStringLiteral("/share/Tolvane");
}

QString prefsFileIn(const QString &home)
{
    return prefsFolderIn(home) + QStringLiteral("/Tolvane.prefs");
}

qint64 goneProcess()
{
    QProcess process;
    // cat waits on its input, and closing that input makes it end, so the returned id is that of a
    // process that has already exited.
    process.start(QStringLiteral("cat"), QStringList());
    if (!process.waitForStarted(5000))
        return 0;
    const qint64 pid = process.processId();
    process.closeWriteChannel();
    // The result is 0 when cat did not start, or did not end within five seconds.
    return process.waitForFinished(5000) ? pid : 0;
}

TempHome::TempHome() : m_dir(QDir::tempPath() + QStringLiteral("/tolvane-home-XXXXXX"))
{
    // If no temporary home can be made, the whole test program stops here rather than letting any
    // case run with the real home.
    if (!m_dir.isValid() || !makeRuntimeFolder(m_dir.path()))
        qFatal("cannot make a temporary home: %s", qPrintable(m_dir.errorString()));
    for (const auto &[name, value] : homeEnvironment(m_dir.path())) {
        // Records whether each variable was set, so that one unset before is unset again
        // afterwards rather than left set to an empty value.
        m_before.append({name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                          : std::nullopt});
        qputenv(name.constData(), QFile::encodeName(value));
    }
}

TempHome::~TempHome()
{
    // Each name appears once in homeEnvironment, so the order in which values are restored does
    // not matter.
    for (const auto &[name, value] : std::as_const(m_before)) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

namespace {

// The home every test program runs in. Qt reads some of these variables as the application
// starts, before any case runs, and a case that makes no home of its own must not reach the
// real user's preferences either.
const TempHome processHome;

} // namespace

MessageRecorder::MessageRecorder()
{
    // The hooks capture this object's address, and the destructor clears them. Only messages and
    // beeps raised while the recorder lives are counted.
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
    // Radio off and no antenna address or port keep a main window from opening a link, while 9600
    // gives the serial settings a baud rate they can use.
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
    // The mkpath result is not checked; a folder that cannot be made shows up as a failed open
    // below.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // WriteOnly truncates an existing file, and a write shorter than the data counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(cannot read " + QFile::encodeName(path) + ')';
    return file.readAll();
}
