/*
 * Acts as the TCP peer in tests. It listens on localhost, holds one client at a time, and logs
 * each read with the time on a clock that starts at construction. It can greet a client, send
 * bytes, pace chunks with a timer, or answer polls. A new connection replaces the old client,
 * resets the poll scan and applies the current reading mode. Poll answers either go out at once or
 * join the chunk queue as single bytes.
 */
#include "support/FakeController.h"

#include <QHostAddress>
#include <QTest>
#include <QTimer>

FakeController::FakeController(QObject *parent) : QObject(parent)
{
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeController::onNewConnection);
}

FakeController::~FakeController()
{
    close();
}

bool FakeController::listen()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    // Port 0 lets the system choose; the choice is kept so listenAgain can reopen it.
    m_port = m_server.serverPort();
    return true;
}

bool FakeController::listenAgain()
{
    // Before any successful listen(), m_port is 0, so this picks a fresh port without saving it.
    return m_server.listen(QHostAddress::LocalHost, m_port);
}

bool FakeController::waitForClient(int timeoutMs)
{
    // qWaitFor runs the event loop, so the connection is accepted while waiting.
    return QTest::qWaitFor([this] { return hasClient(); }, timeoutMs);
}

QByteArray FakeController::received() const
{
    QByteArray all;
    for (const Arrival &arrival : m_arrivals)
        all += arrival.bytes;
    return all;
}

bool FakeController::waitForBytes(qsizetype count, int timeoutMs)
{
    // Counts every byte since the last clear, rebuilding the concatenation on each check.
    return QTest::qWaitFor([&] { return received().size() >= count; }, timeoutMs);
}

QList<qint64> FakeController::arrivalTimesOf(char byte) const
{
    QList<qint64> times;
    for (const Arrival &arrival : m_arrivals) {
        for (char c : arrival.bytes) {
            if (c == byte)
                times.append(arrival.atMs);
        }
    }
    return times;
}

void FakeController::setReading(bool reading)
{
    m_reading = reading;
    if (m_client)
        applyReading(m_client);
}

void FakeController::applyReading(QTcpSocket *socket)
{
    // Unread, Qt would still pull everything into the socket's own buffer, and the kernel's
    // buffers would never fill.
    socket->setReadBufferSize(m_reading ? 0 : 1);
    // Data that arrived while paused is recorded now, without waiting for more to come.
    if (m_reading && socket->bytesAvailable() > 0)
        onReadyRead(socket);
}

void FakeController::send(const QByteArray &bytes)
{
    if (m_client) {
        m_client->write(bytes);
        m_client->flush();
    }
}

void FakeController::sendChunks(const QList<QByteArray> &chunks, int gapMs)
{
    // Replaces any chunks still queued.
    m_pendingChunks = chunks;
    sendNextChunk(gapMs);
}

void FakeController::sendNextChunk(int gapMs)
{
    if (m_pendingChunks.isEmpty())
        return;
    const QByteArray chunk = m_pendingChunks.takeFirst();
    // With three chunks, this emits 2, then 1, then 0.
    emit aboutToSendChunk(m_pendingChunks.size());
    send(chunk);
    if (!m_pendingChunks.isEmpty())
        QTimer::singleShot(gapMs, Qt::PreciseTimer, this, [this, gapMs] { sendNextChunk(gapMs); });
}

void FakeController::close()
{
    m_server.close();
    if (m_client) {
        // abort drops the link at once, discarding unsent data; deletion waits for the event loop.
        m_client->abort();
        m_client->deleteLater();
    }
    m_client = nullptr;
}

void FakeController::hangUp()
{
    if (m_client)
        m_client->disconnectFromHost();
}

void FakeController::onNewConnection()
{
    // Drains every pending connection, so with several the last one becomes the client.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // One controller, one client: a newer connection replaces the old one.
        if (m_client) {
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        ++m_connections;
        // A partial poll from the old client must not join up with the new client's bytes.
        m_unanswered.clear();
        applyReading(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (!m_greeting.isEmpty())
            send(m_greeting);
        emit clientConnected();
    }
}

void FakeController::onReadyRead(QTcpSocket *socket)
{
    if (!m_reading)
        return;
    const QByteArray bytes = socket->readAll();
    m_arrivals.append({bytes, m_clock.elapsed()});
    // Bytes from a replaced socket are logged but never answered.
    if (socket != m_client || m_answer.isEmpty())
        return;
    // The poll comes as three one-byte writes, which may arrive in separate reads.
    static const QByteArray Poll = QByteArray::fromHex("3F410D");
    m_unanswered += bytes;
    for (qsizetype at; (at = m_unanswered.indexOf(Poll)) >= 0;) {
        m_unanswered.remove(0, at + Poll.size());
        answerPoll();
    }
    // Keeps one byte less than a poll, so a poll whose leading bytes end this read can still be
    // matched once the rest arrives.
    m_unanswered = m_unanswered.right(Poll.size() - 1);
}

void FakeController::answerPoll()
{
    if (m_answerGapMs <= 0) {
        send(m_answer);
        return;
    }
    // Behind an answer still going out, as on a line, rather than over it.
    const bool idle = m_pendingChunks.isEmpty();
    for (char byte : m_answer)
        m_pendingChunks.append(QByteArray(1, byte));
    if (idle)
        sendNextChunk(m_answerGapMs);
}
