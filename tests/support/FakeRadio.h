#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A networked transceiver's command port on 127.0.0.1, on a port the system picks.
// Like the real one it greets each client with its version and handle lines, answers
// every command line "C<n>|..." (or "c<n>|...") with "R<n>|0|", and sends status lines
// when the test asks.
class FakeRadio : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *Handle = "1A2B3C4D";

    FakeRadio();
    ~FakeRadio() override;

    quint16 port() const { return m_port; }
    bool isListening() const { return m_server.isListening(); }

    // Clients accepted so far, and how many of them are still connected.
    int connections() const { return int(m_received.size()); }
    int connectedClients() const;
    // Every byte each client has sent, one entry per connection in accept order.
    QList<QByteArray> receivedPerConnection() const { return m_received; }
    // Every complete line received from any client, line end removed.
    QList<QByteArray> lines() const { return m_lines; }

    // Writes raw bytes to every connected client: one status line, part of one, several.
    void send(const QByteArray &bytes);
    // One status line of slice 0 with the given RF_frequency text, ended by "\n".
    static QByteArray sliceStatus(const QByteArray &rfFrequency);

    // The radio hangs up on every client, after what it has sent, and keeps listening.
    void dropClients();
    // The radio goes away: no more listening, every client hung up.
    void stop();
    // Back again on the same port.
    bool listenAgain();

signals:
    void lineReceived(const QByteArray &line);

private:
    void accept();
    void readFrom(QTcpSocket *client, int index);

    QTcpServer m_server;
    quint16 m_port = 0;
    QList<QPointer<QTcpSocket>> m_clients;
    QList<QByteArray> m_received;
    QList<QByteArray> m_pending;
    QList<QByteArray> m_lines;
};
