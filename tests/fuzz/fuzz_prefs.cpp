// Any bytes as the preferences file, read the way the program reads it at start-up: the
// opening handler loads, fills in what is missing and saves. Whatever the file held, the
// start must not crash, must leave a file the next start can read, must keep every
// member it could read, and must keep a damaged file's bytes beside it.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/App.h"
#include "platform/Messages.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

namespace {

std::unique_ptr<QTemporaryDir> home;
QString prefsFile;
QString backupFile;
QStringList messages;

[[noreturn]] void failed(const char *what, const QByteArray &input)
{
    std::fprintf(stderr, "fuzz_prefs: %s (input of %lld bytes)\n", what, static_cast<long long>(input.size()));
    std::abort();
}

std::optional<QJsonObject> objectOf(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray readAll(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The keys the opening handler fills in at every start where they are missing.
QSet<QString> filledKeys()
{
    QSet<QString> keys{PrefKeys::Radio};
    for (const auto &band : PrefKeys::Bands)
        keys.insert(band.key);
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // tmpfs when there is one: the save syncs the file, and a disk would set the pace.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    home = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tolvane-fuzz-XXXXXX"));
    if (!home->isValid())
        std::abort();
    std::atexit([] { home.reset(); });
    qputenv("HOME", home->path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    NewAppInstance(*argc, *argv);
    platform::setMessageAnswerForTesting([](const QString &text) { messages.append(text); });
    platform::setBeepHookForTesting([] {});

    const QString folder = home->path() + QStringLiteral("/share/Tolvane");
    QDir().mkpath(folder);
    prefsFile = folder + QStringLiteral("/Tolvane.prefs");
    backupFile = prefsFile + QStringLiteral(".bak");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QFile::remove(backupFile);
    {
        QFile out(prefsFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(input) != input.size())
            std::abort();
    }
    messages.clear();

    app()->Event_Opening();

    // Every reader converts whatever it finds; none may trip over a value.
    const QStringList keys = [] {
        QStringList all;
        for (const auto &entry : PrefKeys::FirstRun)
            all.append(entry.key);
        for (const QString &key : filledKeys())
            all.append(key);
        return all;
    }();
    for (const QString &key : keys) {
        const PrefValue value = prefs()[key];
        (void)toText(value);
        (void)toInt64(value);
    }

    if (!messages.isEmpty())
        failed("a start in a writable folder showed a message", input);

    const std::optional<QJsonObject> saved = objectOf(readAll(prefsFile));
    if (!saved)
        failed("the saved file is not one JSON object", input);
    for (const QString &key : filledKeys()) {
        if (isNothing(saved->value(key)))
            failed("a key filled in at start-up is missing from the saved file", input);
    }

    if (const std::optional<QJsonObject> original = objectOf(input)) {
        if (QFile::exists(backupFile))
            failed("a readable file was kept as damaged", input);
        for (auto member = original->begin(); member != original->end(); ++member) {
            const QJsonValue now = saved->value(member.key());
            if (isNothing(member.value()) && filledKeys().contains(member.key()))
                continue;
            if (now != member.value() || toText(now) != toText(member.value())
                || toInt64(now) != toInt64(member.value()))
                failed("a member of the file changed across load and save", input);
        }
    } else {
        if (!QFile::exists(backupFile) || readAll(backupFile) != input)
            failed("a damaged file was not kept byte for byte", input);
        for (const auto &entry : PrefKeys::FirstRun) {
            if (!saved->contains(entry.key))
                failed("a first-run value is missing after a damaged file", input);
        }
    }
    return 0;
}
