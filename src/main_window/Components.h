#pragma once

#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

#include "platform/Components.h"

namespace formMainWindow {

class _wrapper_AntennaSocket1 : public platform::WindowComponent<QTcpSocket>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;

    // Where connect goes; kept across disconnects, because the status timer reconnects
    // to the same place.
    QString Address;
    quint16 Port = 0;
};

class _wrapper_AntennaStatusUpdated : public platform::WindowComponent<QTimer>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;
};

class _wrapper_AntennaSerial1 : public platform::WindowComponent<QSerialPort>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;

    // The device's name as the device list gives it, while the port is open on it.
    QString DeviceName;
};

class _wrapper_Radio : public platform::WindowComponent<QTcpSocket>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;
};

} // namespace formMainWindow
