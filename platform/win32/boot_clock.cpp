#include "win32/boot_clock.h"

#include <time.h>

#include <fstream>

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
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::string text;
        return std::getline(file, text) && !text.empty() ? std::optional<std::string>(text) : std::nullopt;
    }();
    return id;
}

} // namespace stelo::win32
