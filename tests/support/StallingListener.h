#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>

// A peer on 127.0.0.1 that the network cannot reach, as a controller or radio that has been
// switched off: connection requests to its port go unanswered, neither accepted nor
// refused, until it starts accepting. Linux drops them while the listener's accept queue
// is full, so the listener takes a queue of one (backlog 0), accepts nothing, and has the
// one place taken by a connection of its own.
class StallingListener : public QObject
{
    Q_OBJECT
public:
    StallingListener();

    // Listens, and fills the queue until a further connect hangs. False when none hangs.
    bool stall();
    quint16 port() const { return m_server.serverPort(); }
    QString address() const { return QStringLiteral("127.0.0.1"); }

    // The peer is back: the queue is drained, and every connection from now on accepted.
    void startAccepting();
    int accepted() const { return m_accepted; }

private:
    QTcpServer m_server;
    int m_accepted = 0;
};
