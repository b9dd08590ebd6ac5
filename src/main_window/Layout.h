#pragma once

#include <QRect>
#include <QStringView>

namespace formMainWindow {

// Where the panel's layout places the named control, in the control area's coordinates
// (also for the band buttons inside the group box); empty for a name it does not place.
QRect layoutRect(QStringView name);

} // namespace formMainWindow
