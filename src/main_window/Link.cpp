#include "main_window/formMainWindow.h"

namespace formMainWindow {

void formMainWindow::CreateControls1() {}

_wrapper_AntennaSocket1 *formMainWindow::AntennaSocket1() const { return m_controls.get<_wrapper_AntennaSocket1>(QStringLiteral("AntennaSocket1")); }
_wrapper_AntennaStatusUpdated *formMainWindow::AntennaStatusUpdated() const { return m_controls.get<_wrapper_AntennaStatusUpdated>(QStringLiteral("AntennaStatusUpdated")); }
_wrapper_AntennaSerial1 *formMainWindow::AntennaSerial1() const { return m_controls.get<_wrapper_AntennaSerial1>(QStringLiteral("AntennaSerial1")); }
_wrapper_Radio *formMainWindow::Radio() const { return m_controls.get<_wrapper_Radio>(QStringLiteral("Radio")); }

void formMainWindow::StartUP() {}
void formMainWindow::Shutdown() {}
void formMainWindow::AntennaSocket1_DataAvailable(QTcpSocket *) {}
void formMainWindow::AntennaSerial1_DataReceived(QSerialPort *) {}
void formMainWindow::myProcessingMethodAntenna() {}
void formMainWindow::AntennaStatusUpdated_Action(QTimer *) {}
void formMainWindow::sendFrame(const QByteArray &) {}

} // namespace formMainWindow
