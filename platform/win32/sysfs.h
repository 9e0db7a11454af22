#pragma once

// Reading sysfs attributes below the sysroot.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stelo::win32 {

// An attribute such as "/sys/class/net/eth0/address": its text without the one trailing newline
// the kernel adds (nothing else is trimmed), or nothing when it cannot be read.
std::optional<std::string> readSysfsAttribute(std::string_view absolutePath);

// The names in a folder such as "/sys/class/net", unsorted; none when it cannot be listed.
std::vector<std::string> listSysfsFolder(std::string_view absolutePath);

} // namespace stelo::win32
