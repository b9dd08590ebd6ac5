/*
 * Returns wall-clock and steady time from a function a test has installed, or from the system
 * while none is set; moving in an empty function restores the system's clock.
 */
#include "platform/Clock.h"

namespace platform {

namespace {
std::function<QDateTime()> &clock()
{
    static std::function<QDateTime()> c;
    return c;
}

std::function<SteadyTime()> &steadyClock()
{
    static std::function<SteadyTime()> c;
    return c;
}
} // namespace

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setClockForTesting(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

SteadyTime steadyNow()
{
    return steadyClock() ? steadyClock()() : std::chrono::steady_clock::now();
}

void setSteadyClockForTesting(std::function<SteadyTime()> c)
{
    steadyClock() = std::move(c);
}

} // namespace platform
