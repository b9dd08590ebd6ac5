/*
 * Lists serial devices from Qt's port enumeration and appends those that tests register in a
 * process-wide list, which can also hide the real ports.
 */
#include "platform/SerialDevices.h"

#include <QSerialPortInfo>

namespace platform {

namespace {
struct TestDevices
{
    QList<SerialDevice> added;
    bool hideSystem = false;
};

TestDevices &testDevices()
{
    // Made on first use and shared by every call, so an added device stays listed until it is
    // removed or cleared.
    static TestDevices devices;
    return devices;
}
} // namespace

QList<SerialDevice> serialDevices()
{
    QList<SerialDevice> devices;
    if (!testDevices().hideSystem) {
        const auto ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : ports)
            devices.append({info.portName(), info.systemLocation()});
    }
    devices.append(testDevices().added);
    return devices;
}

void addSerialDeviceForTesting(const QString &name, const QString &location)
{
    testDevices().added.append({name, location});
}

void removeSerialDeviceForTesting(const QString &name)
{
    // Removes every added entry of that name, since adding never checks for a duplicate.
    testDevices().added.removeIf([&](const SerialDevice &d) { return d.name == name; });
}

void clearSerialDevicesForTesting()
{
    testDevices().added.clear();
}

void hideSystemSerialDevicesForTesting(bool hide)
{
    testDevices().hideSystem = hide;
}

} // namespace platform
