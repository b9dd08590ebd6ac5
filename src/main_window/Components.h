#pragma once

#include <QPointer>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <QWidget>

// Each non-visual component is a class made for its one place on its window. It adds
// only the component's side of the attachment: a weak reference to the window and its
// index there. Nothing in the program reads them back.
template<class Base>
class WindowComponent : public Base
{
public:
    using Base::Base;

    void SetWindow(QWidget *window) { ownerWindow = window; }
    QWidget *Window() const { return ownerWindow; }
    qint64 Index() const { return mIndex; }
    void SetIndex(qint64 index) { mIndex = index; }

private:
    QPointer<QWidget> ownerWindow;
    qint64 mIndex = -1;
};

namespace formMainWindow {

class _wrapper_AntennaSocket1 : public WindowComponent<QTcpSocket>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;

    // Where connect goes; kept across disconnects, because the status timer reconnects
    // to the same place.
    QString Address;
    quint16 Port = 0;
};

class _wrapper_AntennaStatusUpdated : public WindowComponent<QTimer>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;
};

class _wrapper_AntennaSerial1 : public WindowComponent<QSerialPort>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;

    // The device's name as the device list gives it, while the port is open on it.
    QString DeviceName;
};

class _wrapper_Radio : public WindowComponent<QTcpSocket>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;
};

} // namespace formMainWindow
