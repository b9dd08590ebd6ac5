/*
 * Stands in for a serial adapter with a pseudo-terminal. The program opens the slave under the
 * name registered in the serial device list, and the test works the master. A socket notifier on
 * the nonblocking master gathers everything the program writes into m_received, which waitForBytes
 * polls with the event loop running. The test also keeps its own slave descriptor, used to read
 * line settings and to stop output. Unplugging or destroying the pair removes the device and
 * closes both ends.
 */
#include "support/PtyPair.h"

#include <QSocketNotifier>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/SerialDevices.h"

PtyPair::PtyPair(const QString &deviceName, QObject *parent) : QObject(parent), m_deviceName(deviceName)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // On failure both descriptors stay -1, so isValid is false and no device is added to the list.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;

    // Raw on both ends: the controller's bytes include 0D, which a terminal would turn
    // into a line end.
    termios attributes{};
    if (tcgetattr(slave, &attributes) == 0) {
        cfmakeraw(&attributes);
        tcsetattr(slave, TCSANOW, &attributes);
    }
    // Nonblocking, so readMaster's loop stops once the master has nothing left instead of blocking
    // the event loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    m_master = master;
    // Held open so the master never sees a hang-up between the program's opens.
    m_slaveKeepAlive = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyPair::readMaster);
    platform::addSerialDeviceForTesting(m_deviceName, m_slavePath);
}

PtyPair::~PtyPair()
{
    platform::removeSerialDeviceForTesting(m_deviceName);
    // The notifier is deleted before the descriptor it watches is closed.
    delete m_notifier;
    if (m_slaveKeepAlive >= 0)
        ::close(m_slaveKeepAlive);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyPair::waitForBytes(qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_received.size() >= count; }, timeoutMs);
}

bool PtyPair::send(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, and the loop carries on from where it stopped. An
        // interrupted call is retried; any other error, including a full buffer on the nonblocking
        // master, ends it with false.
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

qint32 PtyPair::baudRate() const
{
    termios attributes{};
    if (m_slaveKeepAlive < 0 || tcgetattr(m_slaveKeepAlive, &attributes) != 0)
        return 0;
    // Line settings belong to the terminal, not to one descriptor, so a speed the program set on
    // its own open of the slave shows through the kept descriptor.
    const speed_t speed = cfgetospeed(&attributes);
    const struct
    {
        speed_t code;
        qint32 rate;
    } rates[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},
                 {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    for (const auto &rate : rates) {
        if (rate.code == speed)
            return rate.rate;
    }
    return 0;
}

void PtyPair::setReading(bool reading)
{
    if (!m_notifier)
        return;
    m_notifier->setEnabled(reading);
    // Takes in at once what piled up while reading was off, rather than waiting for the next
    // notification.
    if (reading)
        readMaster();
}

void PtyPair::holdOutput(bool hold)
{
    if (m_slaveKeepAlive >= 0)
        tcflow(m_slaveKeepAlive, hold ? TCOOFF : TCOON);
}

void PtyPair::unplug()
{
    platform::removeSerialDeviceForTesting(m_deviceName);
    delete m_notifier;
    m_notifier = nullptr;
    if (m_slaveKeepAlive >= 0)
        ::close(m_slaveKeepAlive);
    m_slaveKeepAlive = -1;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyPair::readMaster()
{
    char chunk[4096];
    for (;;) {
        // Reads until the master returns nothing or an error. On the nonblocking descriptor, "no
        // data for now" is such an error and simply ends this round.
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n > 0) {
            m_received.append(chunk, n);
            continue;
        }
        // EIO once the program has closed its side; nothing more to read then.
        if (n < 0 && errno == EIO)
            m_notifier->setEnabled(false);
        return;
    }
}
