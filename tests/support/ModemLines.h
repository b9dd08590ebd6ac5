#pragma once

#include <QString>

// A pseudo-terminal has no modem control lines, so a serial test cannot see what the
// program does with DTR and RTS. While a ModemLines lives, the process's ioctl answers
// the modem-line requests for that one device itself, as a serial adapter would: both
// lines start raised, as a UART raises them when its port is opened.
// Linux with glibc only: elsewhere supported() is false and nothing is answered.
class ModemLines
{
public:
    explicit ModemLines(const QString &devicePath);
    ~ModemLines();
    ModemLines(const ModemLines &) = delete;
    ModemLines &operator=(const ModemLines &) = delete;

    static bool supported();
    bool dataTerminalReady() const;
    bool requestToSend() const;
};
