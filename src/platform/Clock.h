#pragma once

#include <QDateTime>

#include <functional>

namespace platform {

// The current time; tests may put a clock of their own in its place.
QDateTime now();
void setClockForTesting(std::function<QDateTime()> clock);

} // namespace platform
