#include "main_window/formMainWindow.h"

#include <QDate>
#include <QTime>

#include "main_window/Protocol.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Messages.h"
#include "platform/Numbers.h"
#include "platform/SerialDevices.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

namespace formMainWindow {

namespace {

constexpr int StatusPeriodMs = 1500;
constexpr int AssemblyDelayMs = 10;
constexpr double StaleAfterSeconds = 30;

// Far enough in the past that the link lamp shows stale until bytes arrive.
QDateTime openingStamp()
{
    return QDateTime(QDate(1970, 1, 1), QTime(1, 1, 1, 0));
}

// The number parser gives any double; a port or baud rate outside what the link can
// take becomes 0, which opens nothing rather than something else.
qint64 wholeNumber(const QString &text, qint64 max)
{
    const double value = platform::Val(text);
    return value >= 1 && value <= double(max) ? qint64(value) : 0;
}

bool isConnecting(const QAbstractSocket *socket)
{
    return socket->state() == QAbstractSocket::HostLookupState
           || socket->state() == QAbstractSocket::ConnectingState;
}

// Writes to a link that is not open are dropped: the controller was not listening anyway.
void writePoll(QIODevice *link)
{
    const QByteArray poll = protocol::statusPoll();
    for (char byte : poll)
        link->write(&byte, 1);
}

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
        // A peer that sends faster than we decode would otherwise have the whole backlog
        // pulled into memory at once, megabytes of it; bounded, the rest waits in the kernel.
        socket->setReadBufferSize(protocol::ReplyBuffer::MaxHeld);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { AntennaSocket1_DataAvailable(socket); });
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
        connect(serial, &QSerialPort::errorOccurred, this, [serial](QSerialPort::SerialPortError error) {
            const bool gone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
            if (gone && serial->isOpen()) {
                serial->close();
                serial->DeviceName.clear();
            }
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

void formMainWindow::StartUP()
{
    tsAntennaLast = openingStamp();

    const qint64 comType = prefs()[PrefKeys::AntennaComType].int64();
    const QString address = prefs()[PrefKeys::AntennaIP].text();
    const QString deviceName = prefs()[PrefKeys::AntennaSerialPort].text();

    if (comType == 0 && !address.isEmpty()) {
        auto *socket = AntennaSocket1();
        const auto port = quint16(wholeNumber(prefs()[PrefKeys::AntennaPort].text(), 65535));
        const bool samePlace = socket->Address == address && socket->Port == port;
        // The settings dialog starts the link at every opening: a link already up, or on
        // its way up, to the same place is left alone.
        if (!(samePlace && (socket->state() == QAbstractSocket::ConnectedState || isConnecting(socket)))) {
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->abort();
            socket->Address = address;
            socket->Port = port;
            connectAntenna();
        }
    } else if (comType == 1 && !deviceName.isEmpty()) {
        auto *serial = AntennaSerial1();
        const auto baud = qint32(wholeNumber(prefs()[PrefKeys::AntennaSerialBaud].text(), 4000000));

        std::optional<platform::SerialDevice> device;
        for (const platform::SerialDevice &candidate : platform::serialDevices()) {
            if (candidate.name == deviceName) {
                device = candidate;
                break;
            }
        }

        if (serial->isOpen() && device && serial->DeviceName == deviceName) {
            if (baud > 0)
                serial->setBaudRate(baud);
        } else {
            if (serial->isOpen()) {
                serial->close();
                serial->DeviceName.clear();
            }
            bool opened = false;
            // A baud rate of 0 would hang the line up rather than open it.
            if (device && baud > 0) {
                serial->setPortName(device->location);
                serial->setBaudRate(baud);
                opened = serial->open(QIODevice::ReadWrite);
            }
            if (opened) {
                serial->DeviceName = deviceName;
                serial->setDataTerminalReady(false);
                serial->setRequestToSend(false);
            } else {
                platform::beep();
                platform::showMessage(QStringLiteral("The selected serial device could not be opened."));
            }
        }
    }

    AntennaStatusUpdated()->setSingleShot(false);
}

void formMainWindow::Shutdown()
{
    auto *socket = AntennaSocket1();
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost();
}

void formMainWindow::AntennaSocket1_DataAvailable(QTcpSocket *socket)
{
    protocol::ReplyBuffer(Antennabuffer).append(socket->readAll());
    m_assembly->cancel();
    m_assembly->arm(AssemblyDelayMs);
    tsAntennaLast = platform::now();
}

void formMainWindow::AntennaSerial1_DataReceived(QSerialPort *serial)
{
    protocol::ReplyBuffer(Antennabuffer).append(serial->readAll());
    m_assembly->cancel();
    m_assembly->arm(AssemblyDelayMs);
    tsAntennaLast = platform::now();
}

void formMainWindow::myProcessingMethodAntenna()
{
    if (processingData) {
        processingData = false;
        return;
    }
    processingData = true;
    // Cleared however the run ends, so an error in one reply never costs the next one.
    struct ClearOnExit
    {
        bool &flag;
        ~ClearOnExit() { flag = false; }
    } clear{processingData};

    const QList<QByteArray> frames = protocol::ReplyBuffer(Antennabuffer).takeFrames();
    for (const QByteArray &frame : frames)
        ProcessResponseAntenna(QString::fromLatin1(frame.toHex()));
}

void formMainWindow::AntennaStatusUpdated_Action(QTimer *)
{
    const qint64 comType = prefs()[PrefKeys::AntennaComType].int64();
    if (comType != 0) {
        auto *serial = AntennaSerial1();
        if (serial->isOpen())
            writePoll(serial);
        if (Direction != NewDir)
            SetDirection(NewDir);
    } else {
        auto *socket = AntennaSocket1();
        if (socket->state() == QAbstractSocket::ConnectedState) {
            writePoll(socket);
            if (Direction != NewDir)
                SetDirection(NewDir);
        } else {
            connectAntenna();
        }
    }

    const double age = double(platform::now().toMSecsSinceEpoch() - tsAntennaLast.toMSecsSinceEpoch()) / 1000;
    AntennaStatus()->setFillColor(platform::rgb(age > StaleAfterSeconds ? 0xFF0000 : 0x00FF00));

    radioReconnectStep();
    ++m_ticksDone;
}

bool formMainWindow::outlivedATick(qint64 connectStartedAt) const
{
    return m_ticksDone > connectStartedAt;
}

// A connect under way is left to run until a tick has passed over it. An empty address
// or no port goes nowhere.
void formMainWindow::connectAntenna()
{
    auto *socket = AntennaSocket1();
    if (isConnecting(socket) && outlivedATick(m_antennaConnectAt))
        socket->abort();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        return;
    if (socket->Address.isEmpty() || socket->Port == 0)
        return;
    socket->connectToHost(socket->Address, socket->Port);
    m_antennaConnectAt = m_ticksDone;
}

void formMainWindow::sendFrame(const QByteArray &frame)
{
    // The link choice is read at every send, never cached; a closed link drops the frame.
    if (prefs()[PrefKeys::AntennaComType].int64() == 0) {
        auto *socket = AntennaSocket1();
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(frame);
    } else {
        auto *serial = AntennaSerial1();
        if (serial->isOpen())
            serial->write(frame);
    }
}

} // namespace formMainWindow
