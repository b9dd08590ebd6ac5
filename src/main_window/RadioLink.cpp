#include "main_window/formMainWindow.h"

#include "main_window/Frequency.h"
#include "main_window/LinkSettings.h"
#include "main_window/RadioStatus.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

namespace formMainWindow {

void formMainWindow::radioReconnectStep()
{
    // Read at every tick, so a new address or the switch-off needs no restart.
    const QString address = prefs()[PrefKeys::Radio].text();
    _wrapper_Radio *radio = Radio();
    if (radio->state() == QAbstractSocket::ConnectedState || linksettings::radioOff(address))
        return;

    // A young attempt to this same address is left to run; one a whole tick old, or to an
    // address changed since, starts afresh.
    if (isConnecting(radio) && radio->peerName() == address && !outlivedATick(m_radioConnectAt))
        return;
    if (radio->state() != QAbstractSocket::UnconnectedState)
        radio->abort();
    radio->connectToHost(address, radioPort());
    m_radioConnectAt = m_ticksDone;
}

void formMainWindow::Radio_Connected(QTcpSocket *socket)
{
    // Whatever was cut off on the last connection belongs to no line of this one.
    m_radioStatus.clear();
    CmdNbr = 1;
    // The radio takes one command per line, "c<seq>|<command>"; this one asks it to send
    // the status of every slice from now on.
    const QByteArray line = "c" + QByteArray::number(CmdNbr) + "|sub slice all\n";
    socket->write(line);
}

// The antenna follows RadioFreq at the controller's next reply: ProcessResponseAntenna
// (Display.cpp), by frequency::followsRadio.
void formMainWindow::Radio_DataAvailable(QTcpSocket *socket)
{
    if (const auto kHz = m_radioStatus.read(socket->readAll()))
        RadioFreq = *kHz;
}

// Nothing to do: the next tick sees the socket unconnected and tries again.
void formMainWindow::Radio_Error(QTcpSocket *, QAbstractSocket::SocketError) {}

} // namespace formMainWindow
