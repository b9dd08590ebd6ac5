#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A pseudo-terminal pair standing in for a serial device: the program opens the slave
// through the serial device list under a name of the test's choosing, and the test
// speaks for the controller on the master side.
class PtyPair : public QObject
{
    Q_OBJECT
public:
    explicit PtyPair(const QString &deviceName, QObject *parent = nullptr);
    ~PtyPair() override;

    bool isValid() const { return m_master >= 0; }
    QString deviceName() const { return m_deviceName; }
    QString slavePath() const { return m_slavePath; }

    QByteArray received() const { return m_received; }
    void clearReceived() { m_received.clear(); }
    bool waitForBytes(qsizetype count, int timeoutMs = 5000);

    bool send(const QByteArray &bytes);

    // The line speed last set on the program's side, as the terminal holds it; 0 when it
    // is none of the usual rates.
    qint32 baudRate() const;
    // A controller that has stopped reading: the terminal fills up, as a serial line does
    // whose far end takes nothing. Reading again takes in what waited.
    void setReading(bool reading);
    // The terminal takes no byte at all while held, so what the program writes waits in its
    // own buffer, every byte of it.
    void holdOutput(bool hold);

    // Takes the device out of the list and hangs up, as an unplugged adapter.
    void unplug();

private:
    void readMaster();

    QString m_deviceName;
    QString m_slavePath;
    int m_master = -1;
    int m_slaveKeepAlive = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_received;
};
