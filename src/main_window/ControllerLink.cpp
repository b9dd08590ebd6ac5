#include "main_window/formMainWindow.h"

#include <QDate>
#include <QTime>

#include "main_window/Colours.h"
#include "main_window/LinkSettings.h"
#include "main_window/Protocol.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Messages.h"
#include "platform/SerialDevices.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

// The controller link, top-down: started and stopped, polled by the status timer, bytes
// received and cut into replies (decoded in Display.cpp), and frames sent.
namespace formMainWindow {

namespace {

constexpr int AssemblyDelayMs = 10;
constexpr std::chrono::seconds StaleAfter{30};
// A controller that has not taken this much of what we wrote is not listening: anything
// more would only pile up in memory, so it is dropped, as on a closed link.
constexpr qint64 MaxUnsentBytes = 4 * 1024;

// Read at every use, never cached. Every type but 0 is serial here; StartUP opens the
// serial link only for exactly 1.
bool overTcp() { return prefs()[PrefKeys::AntennaComType].int64() == 0; }

bool isTaking(const QIODevice *link) { return link->bytesToWrite() < MaxUnsentBytes; }

void writePoll(QIODevice *link)
{
    // Asked once for all three bytes: part of a poll would run into the next frame.
    if (!isTaking(link))
        return;
    const QByteArray poll = protocol::statusPoll();
    for (char byte : poll)
        link->write(&byte, 1);
}

} // namespace

// Far enough in the past that the link lamp shows stale until the controller first answers.
QDateTime formMainWindow::openingStamp()
{
    return QDateTime(QDate(1970, 1, 1), QTime(1, 1, 1, 0));
}

bool formMainWindow::isConnecting(const QAbstractSocket *socket)
{
    return socket->state() == QAbstractSocket::HostLookupState
           || socket->state() == QAbstractSocket::ConnectingState;
}

void formMainWindow::StartUP()
{
    tsAntennaLast = openingStamp();
    m_lastBytesAt.reset();

    const qint64 comType = prefs()[PrefKeys::AntennaComType].int64();
    closeUnchosenLink();
    const QString address = prefs()[PrefKeys::AntennaIP].text();
    const QString deviceName = prefs()[PrefKeys::AntennaSerialPort].text();
    if (comType == 0 && !address.isEmpty())
        startTcp(address);
    else if (comType == 1 && !deviceName.isEmpty())
        startSerial(deviceName);

    AntennaStatusUpdated()->setSingleShot(false);
}

// The link the settings no longer choose (serial for type 0, TCP for any other) would go on
// feeding the panel with another controller's replies, and hold its device. A connect still
// under way is dropped too, before it can come up.
void formMainWindow::closeUnchosenLink()
{
    if (overTcp())
        closeSerial();
    else
        closeSocket();
}

// At once: a connect still under way is dropped with it.
void formMainWindow::closeSocket()
{
    auto *socket = AntennaSocket1();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        socket->abort();
        connectionChanged();
    }
}

void formMainWindow::closeSerial()
{
    auto *serial = AntennaSerial1();
    if (serial->isOpen()) {
        serial->close();
        serial->DeviceName.clear();
        connectionChanged();
    }
}

// A controller connection ended or a new one began. What belonged to the old one goes: the
// piece of a reply it was cut off in, which would join the next reply, and a direction
// asked of that controller, which the next one was never asked for and would be sent with
// the old one's frequency. The panel shows the last report until the next reply.
void formMainWindow::connectionChanged()
{
    Antennabuffer.clear();
    m_directionRequested = false;
    NewDir = Direction;
}

void formMainWindow::startTcp(const QString &address)
{
    auto *socket = AntennaSocket1();
    const quint16 port = linksettings::tcpPort(prefs()[PrefKeys::AntennaPort].text());
    const bool samePlace = socket->Address == address && socket->Port == port;
    // The settings dialog starts the link at every opening: a link already up, or on its
    // way up, to the same place is left alone.
    if (samePlace && (socket->state() == QAbstractSocket::ConnectedState || isConnecting(socket)))
        return;
    closeSocket();
    socket->Address = address;
    socket->Port = port;
    connectAntenna();
}

void formMainWindow::startSerial(const QString &deviceName)
{
    auto *serial = AntennaSerial1();
    const qint32 baud = linksettings::baudRate(prefs()[PrefKeys::AntennaSerialBaud].text());
    const auto device = linksettings::deviceNamed(platform::serialDevices(), deviceName);

    if (serial->isOpen() && device && serial->DeviceName == deviceName) {
        if (baud > 0)
            serial->setBaudRate(baud);
        return;
    }
    closeSerial();
    bool opened = false;
    // A baud rate of 0 would hang the line up rather than open it.
    if (device && baud > 0) {
        serial->setPortName(device->location);
        serial->setBaudRate(baud);
        opened = serial->open(QIODevice::ReadWrite);
    }
    if (opened) {
        connectionChanged();
        serial->DeviceName = deviceName;
        serial->setDataTerminalReady(false);
        serial->setRequestToSend(false);
    } else {
        platform::beep();
        platform::showMessage(QStringLiteral("The selected serial device could not be opened."));
    }
}

void formMainWindow::Shutdown()
{
    auto *socket = AntennaSocket1();
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->disconnectFromHost();
        connectionChanged();
    }
}

// The link that the settings choose, while it is open. Polls and commands go nowhere
// else; with the link closed they are dropped, as the controller was not listening anyway.
QIODevice *formMainWindow::openLink() const
{
    if (overTcp()) {
        auto *socket = AntennaSocket1();
        return socket->state() == QAbstractSocket::ConnectedState ? socket : nullptr;
    }
    auto *serial = AntennaSerial1();
    return serial->isOpen() ? serial : nullptr;
}

void formMainWindow::AntennaStatusUpdated_Action(QTimer *)
{
    // Reading what came may find the link closed, so the link is asked for again.
    if (QIODevice *link = openLink())
        endReplyWait(link);
    if (QIODevice *link = openLink()) {
        writePoll(link);
        if (Direction != NewDir)
            SetDirection(NewDir);
    } else if (overTcp()) {
        connectAntenna();
    }

    // Aged on the steady clock: a step of the system time must not show a silent controller
    // alive, or a live one dead.
    const bool fresh = m_lastBytesAt && platform::steadyNow() - *m_lastBytesAt <= StaleAfter;
    AntennaStatus()->setFillColor(platform::rgb(fresh ? colours::LinkFresh : colours::LinkStale));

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
    connectionChanged();
    socket->connectToHost(socket->Address, socket->Port);
    m_antennaConnectAt = m_ticksDone;
}

void formMainWindow::AntennaSocket1_DataAvailable(QTcpSocket *socket) { receive(socket); }

void formMainWindow::AntennaSerial1_DataReceived(QSerialPort *serial) { receive(serial); }

// Either link feeds the one buffer, whichever the settings choose. Assembly waits for a
// quiet moment, so a reply split over several chunks is decoded once.
void formMainWindow::receive(QIODevice *link)
{
    const QByteArray bytes = link->readAll();
    m_bytesReceived += bytes.size();
    Antennabuffer.append(bytes);
    m_assembly->cancel();
    m_assembly->arm(AssemblyDelayMs);
    tsAntennaLast = platform::now();
    m_lastBytesAt = platform::steadyNow();
}

// A reply answers the poll just written, so the next poll ends the wait for it. Whole frames
// come first, one the deferred call has yet to reach and one the system holds unread among
// them. Whatever is left then answers no poll (noise since the last reply, a reply cut
// short); kept, it would become the front of the reply to this poll.
void formMainWindow::endReplyWait(QIODevice *link)
{
    // Reads what the system holds without waiting. With nothing there it reports a time-out
    // error, which no handler of the controller's link acts on.
    link->waitForReadyRead(0);
    m_assembly->cancel();
    myProcessingMethodAntenna();
    Antennabuffer.clear();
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

    const QList<QByteArray> frames = Antennabuffer.takeFrames();
    for (const QByteArray &frame : frames) {
        ++m_framesTaken;
        if (protocol::isStatusReply(frame)) {
            ++m_repliesDecoded;
            ProcessResponseAntenna(QString::fromLatin1(frame.toHex()));
        }
    }
}

void formMainWindow::sendFrame(const QByteArray &frame)
{
    QIODevice *link = openLink();
    if (link && isTaking(link))
        link->write(frame);
}

QString formMainWindow::Hex32(qint32 value) const { return protocol::hex32(value); }

void formMainWindow::SetFrequency(qint64 kHz)
{
    // The 24-bit field would wrap a frequency it cannot carry into another one.
    if (!protocol::fieldCarries(kHz)) {
        platform::beep();
        return;
    }
    sendFrame(protocol::setFrequencyFrame(kHz, Direction));
}

void formMainWindow::SetDirection(const QString &direction)
{
    if (direction == Direction)
        return;
    NewDir = direction;
    m_directionRequested = true;
    sendFrame(protocol::setDirectionFrame(Frequency, direction));
}

} // namespace formMainWindow
