#pragma once

#include <QList>
#include <QString>

namespace platform {

struct SerialDevice
{
    QString name;      // what the user picks and the preferences hold
    QString location;  // what the port is opened by
};

// The serial devices present now: the system's, then any that tests added.
QList<SerialDevice> serialDevices();

// Tests put a pseudo-terminal in the list with these; the program never calls them.
void addSerialDeviceForTesting(const QString &name, const QString &location);
void removeSerialDeviceForTesting(const QString &name);
void clearSerialDevicesForTesting();
// Hides the system's own devices, so that a test sees only what it added.
void hideSystemSerialDevicesForTesting(bool hide);

} // namespace platform
