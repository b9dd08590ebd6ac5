#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "platform/SerialDevices.h"

// The links' settings texts, as the links use them.
namespace linksettings {

// Whether the radio address switches the radio link off. Blanks and line ends around it
// count for nothing: a pasted "0.0.0.0\n" must not connect to this machine's port 4992.
bool radioOff(const QString &address);

// The number parser reads any double; a port or baud rate outside what the link can take
// becomes 0, which opens nothing rather than something else.
quint16 tcpPort(const QString &text);
qint32 baudRate(const QString &text);

// The device that bears the name the settings hold, as the device list gives it.
std::optional<platform::SerialDevice> deviceNamed(const QList<platform::SerialDevice> &devices,
                                                  const QString &name);

} // namespace linksettings
