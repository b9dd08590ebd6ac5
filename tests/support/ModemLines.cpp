/*
 * Fakes modem control lines for one serial device on Linux with glibc by replacing the process's
 * ioctl. Modem-line requests on a descriptor that resolves to the watched path read and change one
 * shared bit set. Every other call goes on to the next ioctl in lookup order. Constructing a
 * ModemLines sets the watched path and raises both lines; destroying it clears the path, so
 * nothing more is intercepted. On other platforms the class reports itself unsupported and every
 * line as low.
 */
#include "support/ModemLines.h"

#if defined(__linux__) && defined(__GLIBC__)

#include <dlfcn.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex watchedMutex;
std::string watchedPath;                      // empty while no device is watched
std::atomic<int> watchedLines{TIOCM_DTR | TIOCM_RTS};

bool isModemRequest(unsigned long request)
{
    return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

bool isWatched(int fd)
{
    std::lock_guard lock(watchedMutex);
    if (watchedPath.empty())
        return false;
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // Resolves the descriptor to the path it was opened from. readlink does not end its text with
    // a null, so the returned length builds the string.
    const ssize_t size = readlink(link, target, sizeof target - 1);
    return size > 0 && std::string(target, size_t(size)) == watchedPath;
}

} // namespace

// Stands in front of the C library's ioctl for the whole test process: the serial port
// library calls it by name. Everything but a watched device's modem lines goes on as it was.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list args;
    va_start(args, request);
    // Each modem-line request passes one pointer, so only that first variadic argument is read,
    // and it is also what gets forwarded.
    void *argument = va_arg(args, void *);
    va_end(args);

    if (isModemRequest(request) && isWatched(fd)) {
        int *bits = static_cast<int *>(argument);
        switch (request) {
        case TIOCMGET: *bits = watchedLines.load(); break;
        case TIOCMSET: watchedLines.store(*bits); break;
        case TIOCMBIS: watchedLines.fetch_or(*bits); break;
        // Clears only the given bits: with DTR and RTS both set, clearing TIOCM_RTS leaves
        // TIOCM_DTR set.
        case TIOCMBIC: watchedLines.fetch_and(~*bits); break;
        }
        return 0;
    }

    using Ioctl = int (*)(int, unsigned long, ...);
    // RTLD_NEXT finds the ioctl that comes after this one in lookup order, the C library's. It is
    // looked up once and kept for every later call.
    static const auto next = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, request, argument);
}

ModemLines::ModemLines(const QString &devicePath)
{
    std::lock_guard lock(watchedMutex);
    watchedPath = devicePath.toStdString();
    watchedLines.store(TIOCM_DTR | TIOCM_RTS);
}

ModemLines::~ModemLines()
{
    std::lock_guard lock(watchedMutex);
    watchedPath.clear();
}

bool ModemLines::supported() { return true; }
bool ModemLines::dataTerminalReady() const { return watchedLines.load() & TIOCM_DTR; }
bool ModemLines::requestToSend() const { return watchedLines.load() & TIOCM_RTS; }

#else

ModemLines::ModemLines(const QString &) {}
ModemLines::~ModemLines() = default;
bool ModemLines::supported() { return false; }
bool ModemLines::dataTerminalReady() const { return false; }
bool ModemLines::requestToSend() const { return false; }

#endif
