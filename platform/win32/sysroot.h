#pragma once

// Linux facts about the machine (DMI, /proc, /sys, /etc) are read below STELO_SYSROOT, so that
// tests and the demo can supply a fixture tree instead of the real machine's.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stelo::win32 {

// STELO_SYSROOT when set and not empty, else "/".
std::filesystem::path sysrootRoot();

// An absolute machine path such as "/proc/cpuinfo" inside the sysroot.
std::filesystem::path sysrootPath(std::string_view absolutePath);

// The content of a sysroot file, at most maxBytes of it (files under /proc and /sys report no
// size, so the cap is what bounds the read); nothing when it cannot be read.
std::optional<std::string> readSysrootFile(std::string_view absolutePath, std::size_t maxBytes = 1 << 20);

} // namespace stelo::win32
