#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The antenna controller's side of a TCP link, on 127.0.0.1 with a port of its own
// choosing. It records every byte it receives with the time it arrived, and sends
// whatever the test gives it.
class FakeController : public QObject
{
    Q_OBJECT
public:
    struct Arrival
    {
        QByteArray bytes;
        qint64 atMs;  // since the controller was made
    };

    explicit FakeController(QObject *parent = nullptr);
    ~FakeController() override;

    bool listen();                      // a fresh port
    bool listenAgain();                 // the same port as before
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1"); }

    bool hasClient() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    int connections() const { return m_connections; }
    bool waitForClient(int timeoutMs = 5000);

    // Everything received since the last clear, and each read as it came.
    QByteArray received() const;
    const QList<Arrival> &arrivals() const { return m_arrivals; }
    void clearReceived() { m_arrivals.clear(); }
    bool waitForBytes(qsizetype count, int timeoutMs = 5000);
    // The time each byte equal to `byte` arrived, in order.
    QList<qint64> arrivalTimesOf(char byte) const;

    // A controller that has stopped reading: what the program sends stays in the kernel's
    // buffers and, once those are full, in the program. Reading again takes it all in.
    void setReading(bool reading);

    void send(const QByteArray &bytes);
    // Sent to every client the moment it connects: noise on the line as a link opens.
    void greetWith(const QByteArray &bytes) { m_greeting = bytes; }
    // Sent back for every status poll received, as a live controller answers; empty
    // answers nothing. With a gap, one byte at a time `gapMs` apart, as a slow serial
    // line delivers it.
    void answerPollsWith(const QByteArray &reply, int gapMs = 0)
    {
        m_answer = reply;
        m_answerGapMs = gapMs;
    }
    // Chunks spaced `gapMs` apart on a precise timer, the first at once.
    void sendChunks(const QList<QByteArray> &chunks, int gapMs);
    bool chunksSent() const { return m_pendingChunks.isEmpty(); }

    // Drops the client and stops listening, as a controller that has been switched off.
    void close();
    // Closes the client's connection in good order, after what was sent has gone out, and
    // goes on listening.
    void hangUp();

    qint64 elapsedMs() const { return m_clock.elapsed(); }

signals:
    // Right before a chunk of sendChunks goes out; `left` counts those still to follow it.
    void aboutToSendChunk(qsizetype left);
    // A client has connected and been greeted.
    void clientConnected();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void applyReading(QTcpSocket *socket);
    void sendNextChunk(int gapMs);
    void answerPoll();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    quint16 m_port = 0;
    int m_connections = 0;
    bool m_reading = true;
    QList<Arrival> m_arrivals;
    QList<QByteArray> m_pendingChunks;
    QByteArray m_greeting;
    QByteArray m_answer;
    int m_answerGapMs = 0;
    QByteArray m_unanswered;  // the client's bytes after its last whole poll
    QElapsedTimer m_clock;
};
