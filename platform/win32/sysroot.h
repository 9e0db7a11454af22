#pragma once

// Facts of the real machine (sysfs, procfs, data files) are read below a sysroot folder, so that
// tests can hand in a fixture tree instead of the machine's own.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace stelo::win32 {

// STELO_SYSROOT when set and non-empty, else "/".
std::filesystem::path sysrootPath();

// A path such as "/sys/class/drm" placed under the sysroot.
std::filesystem::path underSysroot(const std::filesystem::path &sysroot, std::string_view absolutePath);

// The first maxBytes bytes of a regular file (sysfs attributes included), or nothing when it
// cannot be opened or read.
std::optional<std::string> readFileHead(const std::filesystem::path &file, std::size_t maxBytes);

// A sysfs attribute: its text without the one trailing newline the kernel adds, or nothing.
std::optional<std::string> readSysfsAttribute(const std::filesystem::path &file);

} // namespace stelo::win32
