#include "main_window/formMainWindow.h"

namespace formMainWindow {

void formMainWindow::bb40_Pressed(platform::BevelButton *) {}
void formMainWindow::bb30_Pressed(platform::BevelButton *) {}
void formMainWindow::bb20_Pressed(platform::BevelButton *) {}
void formMainWindow::bb17_Pressed(platform::BevelButton *) {}
void formMainWindow::bb15_Pressed(platform::BevelButton *) {}
void formMainWindow::bb12_Pressed(platform::BevelButton *) {}
void formMainWindow::bb10_Pressed(platform::BevelButton *) {}
void formMainWindow::bb6_Pressed(platform::BevelButton *) {}
void formMainWindow::bb60_Pressed(platform::BevelButton *) {}
void formMainWindow::bb80_Pressed(platform::BevelButton *) {}
void formMainWindow::bbDownCoarse_Pressed(platform::BevelButton *) {}
void formMainWindow::bbUpCourse_Pressed(platform::BevelButton *) {}
void formMainWindow::bbDownFine_Pressed(platform::BevelButton *) {}
void formMainWindow::bbUpFine_Pressed(platform::BevelButton *) {}
void formMainWindow::bbNormal_Pressed(platform::BevelButton *) {}
void formMainWindow::bb180_Pressed(platform::BevelButton *) {}
void formMainWindow::bbBiDir_Pressed(platform::BevelButton *) {}
void formMainWindow::bb34_Pressed(platform::BevelButton *) {}
void formMainWindow::bbAuto_Pressed(platform::BevelButton *) {}
void formMainWindow::bbManual_Pressed(platform::BevelButton *) {}
void formMainWindow::bbHome_Pressed(platform::BevelButton *) {}
void formMainWindow::bbGo_Pressed(platform::BevelButton *) {}

} // namespace formMainWindow
