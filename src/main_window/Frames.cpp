#include "main_window/formMainWindow.h"

namespace formMainWindow {

QString formMainWindow::Hex32(qint32) const { return {}; }
void formMainWindow::SetFrequency(qint64) {}
void formMainWindow::SetDirection(const QString &) {}
void formMainWindow::ProcessResponseAntenna(const QString &) { UpdateColors(); }

} // namespace formMainWindow
