/*
 * Turns the link settings texts into what the links open with: a radio-off test on the trimmed
 * address, a port or baud rate held to a usable range, and a serial device looked up by its name.
 */
#include "main_window/LinkSettings.h"

#include "platform/Numbers.h"
#include "prefs/PrefKeys.h"

namespace linksettings {

namespace {

qint64 wholeWithin(const QString &text, qint64 max)
{
    const double value = platform::Val(text);
    // A fraction is cut toward zero, so "9600.7" gives 9600, while "0.5" or "65536" with a max of
    // 65535 gives 0.
    return value >= 1 && value <= double(max) ? qint64(value) : 0;
}

} // namespace

bool radioOff(const QString &address) { return address.trimmed() == PrefKeys::RadioOff; }

quint16 tcpPort(const QString &text) { return quint16(wholeWithin(text, 65535)); }

qint32 baudRate(const QString &text) { return qint32(wholeWithin(text, 4000000)); }

std::optional<platform::SerialDevice> deviceNamed(const QList<platform::SerialDevice> &devices, const QString &name)
{
    for (const platform::SerialDevice &device : devices) {
        // With duplicate names the first in the list wins.
        if (device.name == name)
            return device;
    }
    return std::nullopt;
}

} // namespace linksettings
