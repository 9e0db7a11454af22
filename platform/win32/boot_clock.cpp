#include "win32/boot_clock.h"

#include "win32/regular_file.h"

#include <time.h>

namespace stelo::win32 {

std::chrono::milliseconds bootClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) +
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

std::optional<std::string> bootId() {
    // A boot's id stays for the life of every process of it: read once.
    static const std::optional<std::string> id = [] {
        const std::optional<std::string> text = readFileHead("/proc/sys/kernel/random/boot_id", 4096);
        const std::string line = text ? text->substr(0, text->find('\n')) : std::string();
        return line.empty() ? std::nullopt : std::optional<std::string>(line);
    }();
    return id;
}

} // namespace stelo::win32
