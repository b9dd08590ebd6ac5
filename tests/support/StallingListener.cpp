#include "support/StallingListener.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// A connect on loopback completes at once, or its request was dropped and the system
// asks again only a second later.
constexpr int HangsAfterMs = 500;
constexpr int MaxFillers = 8;

} // namespace

StallingListener::StallingListener()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            client->setParent(this);
            ++m_accepted;
        }
    });
}

bool StallingListener::stall()
{
    m_server.setListenBacklogSize(0);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_server.pauseAccepting();
    // The fillers that connect stay, each holding its place in the queue.
    for (int i = 0; i < MaxFillers; ++i) {
        auto *filler = new QTcpSocket(this);
        filler->connectToHost(QHostAddress::LocalHost, port());
        if (!filler->waitForConnected(HangsAfterMs)) {
            // Timed out, not refused: the request was dropped.
            const bool hangs = filler->error() == QAbstractSocket::SocketTimeoutError;
            delete filler;
            return hangs;
        }
    }
    return false;
}

void StallingListener::startAccepting()
{
    m_server.resumeAccepting();
}
