/*
 * Plays a radio's command port for tests. A loopback server greets each client, splits what the
 * client sends into lines, and answers numbered commands. Byte logs and pending buffers are
 * indexed by accept order, so a client keeps its index. The client list holds only the clients the
 * radio has not hung up on.
 */
#include "support/FakeRadio.h"

#include <QHostAddress>
#include <QRegularExpression>

FakeRadio::FakeRadio()
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeRadio::accept);
    // Port 0 lets the system choose a port; m_port stays 0 when listening fails, and listenAgain
    // later reuses whatever port was recorded.
    if (m_server.listen(QHostAddress::LocalHost, 0))
        m_port = m_server.serverPort();
}

FakeRadio::~FakeRadio()
{
    stop();
}

int FakeRadio::connectedClients() const
{
    int count = 0;
    for (const auto &client : m_clients) {
        if (client && client->state() == QAbstractSocket::ConnectedState)
            ++count;
    }
    return count;
}

void FakeRadio::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        // The index is taken before appending, so the first client gets 0. The read handler
        // captures it, so each connection's bytes always go to its own entries in m_received and
        // m_pending.
        const int index = int(m_received.size());
        m_clients.append(client);
        m_received.append(QByteArray());
        m_pending.append(QByteArray());
        connect(client, &QTcpSocket::readyRead, this, [this, client, index] { readFrom(client, index); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        client->write(QByteArray("V1.4.0.0\n") + "H" + Handle + "\n");
    }
}

void FakeRadio::readFrom(QTcpSocket *client, int index)
{
    const QByteArray bytes = client->readAll();
    m_received[index] += bytes;
    m_pending[index] += bytes;
    static const QRegularExpression command(QStringLiteral("^[Cc](\\d+)\\|"));
    qsizetype end;
    // Only complete lines are taken, and a trailing partial line waits in m_pending for the next
    // read. Example: "C7|a\nC8" yields the line "C7|a", answered with "R7|0|", and leaves "C8"
    // pending.
    while ((end = m_pending[index].indexOf('\n')) >= 0) {
        QByteArray line = m_pending[index].left(end);
        m_pending[index].remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines.append(line);
        const auto match = command.match(QString::fromLatin1(line));
        if (match.hasMatch())
            client->write("R" + match.captured(1).toLatin1() + "|0|\n");
        emit lineReceived(line);
    }
}

void FakeRadio::send(const QByteArray &bytes)
{
    for (const auto &client : m_clients) {
        if (client && client->state() == QAbstractSocket::ConnectedState)
            client->write(bytes);
    }
}

QByteArray FakeRadio::sliceStatus(const QByteArray &rfFrequency)
{
    return QByteArray("S") + Handle + "|slice 0 in_use=1 sample_rate=24000 RF_frequency=" + rfFrequency
           + " client_handle=0x" + Handle + " index_letter=A\n";
}

void FakeRadio::dropClients()
{
    // An orderly hang-up: what was sent before it still reaches the client.
    for (const auto &client : m_clients) {
        if (client)
            client->disconnectFromHost();
    }
    m_clients.clear();
}

void FakeRadio::stop()
{
    m_server.close();
    dropClients();
}

bool FakeRadio::listenAgain()
{
    return m_server.listen(QHostAddress::LocalHost, m_port);
}
