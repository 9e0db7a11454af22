/*
 * Reads the machine's maker and model from the DMI files and the processor model from
 * /proc/cpuinfo, all through readSysrootFile, and trims blanks from what it finds; an unreadable
 * file or a missing field gives an empty string.
 */
#include "win32/machine_info.h"

#include "win32/sysroot.h"

#include <string_view>

namespace stelo::win32 {
namespace {

// Strips spaces, tabs, CR and LF from both ends; empty or all-blank text gives an empty view. For
// " x\n", first is 1 and the last non-blank is 1, so the length is 1.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// When readSysrootFile gives nothing, the result is an empty string rather than an error.
std::string dmiText(std::string_view name) {
    const auto content = readSysrootFile(std::string("/sys/class/dmi/id/") + std::string(name), 4096);
    return content ? std::string(trimmed(*content)) : std::string();
}

} // namespace

std::string systemManufacturer() {
    return dmiText("sys_vendor");
}

std::string systemProductName() {
    return dmiText("product_name");
}

std::string cpuModelName() {
    const auto content = readSysrootFile("/proc/cpuinfo");
    if (!content) {
        return {};
    }
    std::string_view rest = *content;
    // A last line without a newline is still checked, because find gives npos and substr then
    // takes the rest.
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto colon = line.find(':');
        // The key is trimmed because cpuinfo pads it with tabs before the colon; only the first
        // matching line counts.
        if (colon != std::string_view::npos && trimmed(line.substr(0, colon)) == "model name") {
            return std::string(trimmed(line.substr(colon + 1)));
        }
    }
    return {};
}

} // namespace stelo::win32
