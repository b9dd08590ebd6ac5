#include "main_window/formMainWindow.h"

namespace formMainWindow {

void formMainWindow::UpdateColors() {}

} // namespace formMainWindow
