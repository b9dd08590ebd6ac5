#include "main_window/formMainWindow.h"

namespace formMainWindow {

void formMainWindow::Layout() {}
void formMainWindow::CreateControls()
{
    CreateControls0();
    CreateControls1();
}
void formMainWindow::CreateControls0() {}

QGroupBox *formMainWindow::GroupBox1() const { return m_controls.get<QGroupBox>(QStringLiteral("GroupBox1")); }
platform::BevelButton *formMainWindow::bb40() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb40")); }
platform::BevelButton *formMainWindow::bb30() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb30")); }
platform::BevelButton *formMainWindow::bb20() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb20")); }
platform::BevelButton *formMainWindow::bb17() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb17")); }
platform::BevelButton *formMainWindow::bb15() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb15")); }
platform::BevelButton *formMainWindow::bb12() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb12")); }
platform::BevelButton *formMainWindow::bb10() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb10")); }
platform::BevelButton *formMainWindow::bb6() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb6")); }
platform::BevelButton *formMainWindow::bb60() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb60")); }
platform::BevelButton *formMainWindow::bb80() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb80")); }
platform::BevelButton *formMainWindow::bbDownCoarse() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbDownCoarse")); }
platform::BevelButton *formMainWindow::bbUpCourse() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbUpCourse")); }
platform::BevelButton *formMainWindow::bbDownFine() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbDownFine")); }
platform::BevelButton *formMainWindow::bbUpFine() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbUpFine")); }
platform::BevelButton *formMainWindow::bbNormal() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbNormal")); }
platform::BevelButton *formMainWindow::bb180() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb180")); }
platform::BevelButton *formMainWindow::bbBiDir() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbBiDir")); }
platform::BevelButton *formMainWindow::bb34() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb34")); }
platform::BevelButton *formMainWindow::bbAuto() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbAuto")); }
platform::BevelButton *formMainWindow::bbManual() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbManual")); }
platform::BevelButton *formMainWindow::bbHome() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbHome")); }
platform::BevelButton *formMainWindow::bbGo() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbGo")); }
platform::Oval *formMainWindow::AntennaStatus() const { return m_controls.get<platform::Oval>(QStringLiteral("AntennaStatus")); }
QLabel *formMainWindow::Label1() const { return m_controls.get<QLabel>(QStringLiteral("Label1")); }
platform::Oval *formMainWindow::oTuning() const { return m_controls.get<platform::Oval>(QStringLiteral("oTuning")); }
QLineEdit *formMainWindow::NewFreqText() const { return m_controls.get<QLineEdit>(QStringLiteral("NewFreqText")); }
QLineEdit *formMainWindow::FreqLabel() const { return m_controls.get<QLineEdit>(QStringLiteral("FreqLabel")); }
QLabel *formMainWindow::Label2() const { return m_controls.get<QLabel>(QStringLiteral("Label2")); }
QLabel *formMainWindow::Label3() const { return m_controls.get<QLabel>(QStringLiteral("Label3")); }

} // namespace formMainWindow
