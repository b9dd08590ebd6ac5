#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

namespace platform {

// The current time; tests may put a clock of their own in its place.
QDateTime now();
void setClockForTesting(std::function<QDateTime()> clock);

// A clock that setting the system time does not move, for how long ago something
// happened; tests may put one of their own in its place.
using SteadyTime = std::chrono::steady_clock::time_point;
SteadyTime steadyNow();
void setSteadyClockForTesting(std::function<SteadyTime()> clock);

} // namespace platform
