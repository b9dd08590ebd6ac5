#include "main_window/formMainWindow.h"

namespace formMainWindow {

void formMainWindow::Radio_DataAvailable(QTcpSocket *) {}
void formMainWindow::Radio_Connected(QTcpSocket *) {}
void formMainWindow::Radio_Error(QTcpSocket *, QAbstractSocket::SocketError) {}
void formMainWindow::radioReconnectStep() {}

} // namespace formMainWindow
