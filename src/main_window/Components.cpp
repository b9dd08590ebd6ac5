#include "main_window/formMainWindow.h"

// The window's four components, made, set up and wired to their handlers: the controller's
// socket and serial connection (ControllerLink.cpp), the status timer, and the radio's
// socket (RadioLink.cpp).
namespace formMainWindow {

namespace {

constexpr int StatusPeriodMs = 1500;
// A controller that stops reading leaves what we sent in the system's send buffer, which
// on its own grows to megabytes; those would reach the controller as stale commands once it
// reads again. Linux doubles what is asked for and keeps a minimum of its own.
constexpr int ControllerSendBufferBytes = 2 * 1024;
// A peer that sends faster than we decode would otherwise have the whole backlog pulled
// into memory at once, megabytes of it; bounded, the rest waits in the system. Reads of
// this size keep up with a flood, of which the reply buffer keeps only the newest frames.
constexpr qint64 ControllerReadBufferBytes = 64 * 1024;

using platform::bind;

} // namespace

void formMainWindow::CreateControls1()
{
    addControl(QStringLiteral("AntennaSocket1"),
               bind(this, new _wrapper_AntennaSocket1(this), m_controls.all().size()));
    {
        auto *socket = AntennaSocket1();
        socket->Address.clear();
        socket->Port = 0;
        socket->setReadBufferSize(ControllerReadBufferBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { AntennaSocket1_DataAvailable(socket); });
        connect(socket, &QTcpSocket::connected, this, [this, socket] {
            // Only a socket that exists takes the size, and Qt makes it after any host lookup:
            // asked for before connect it is lost. Nothing is written before this.
            socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, ControllerSendBufferBytes);
            // A press made while the connect was under way was made on no connection.
            connectionChanged();
        });
    }

    addControl(QStringLiteral("AntennaStatusUpdated"),
               bind(this, new _wrapper_AntennaStatusUpdated(this), m_controls.all().size()));
    {
        auto *timer = AntennaStatusUpdated();
        timer->setSingleShot(false);
        timer->setInterval(StatusPeriodMs);
        timer->start();
        connect(timer, &QTimer::timeout, this, [this, timer] { AntennaStatusUpdated_Action(timer); });
    }

    addControl(QStringLiteral("AntennaSerial1"),
               bind(this, new _wrapper_AntennaSerial1(this), m_controls.all().size()));
    {
        auto *serial = AntennaSerial1();
        serial->setBaudRate(QSerialPort::Baud9600);
        serial->setDataBits(QSerialPort::Data8);
        serial->setParity(QSerialPort::NoParity);
        serial->setStopBits(QSerialPort::OneStop);
        serial->setFlowControl(QSerialPort::NoFlowControl);
        connect(serial, &QSerialPort::readyRead, this, [this, serial] { AntennaSerial1_DataReceived(serial); });
        // An unplugged adapter: close the port so that nothing writes into a dead device.
        // A hung-up tty reads as end of file, which comes as a read error, again and again
        // for as long as the port stays open.
        connect(serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
                closeSerial();
        });
    }

    addControl(QStringLiteral("Radio"), bind(this, new _wrapper_Radio(this), m_controls.all().size()));
    {
        auto *radio = Radio();
        connect(radio, &QTcpSocket::readyRead, this, [this, radio] { Radio_DataAvailable(radio); });
        connect(radio, &QTcpSocket::connected, this, [this, radio] { Radio_Connected(radio); });
        connect(radio, &QTcpSocket::errorOccurred, this,
                [this, radio](QAbstractSocket::SocketError error) { Radio_Error(radio, error); });
    }

    m_assembly = new platform::DeferredCall([this] { myProcessingMethodAntenna(); }, this);
}

_wrapper_AntennaSocket1 *formMainWindow::AntennaSocket1() const { return m_controls.get<_wrapper_AntennaSocket1>(QStringLiteral("AntennaSocket1")); }
_wrapper_AntennaStatusUpdated *formMainWindow::AntennaStatusUpdated() const { return m_controls.get<_wrapper_AntennaStatusUpdated>(QStringLiteral("AntennaStatusUpdated")); }
_wrapper_AntennaSerial1 *formMainWindow::AntennaSerial1() const { return m_controls.get<_wrapper_AntennaSerial1>(QStringLiteral("AntennaSerial1")); }
_wrapper_Radio *formMainWindow::Radio() const { return m_controls.get<_wrapper_Radio>(QStringLiteral("Radio")); }

} // namespace formMainWindow
