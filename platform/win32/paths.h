#pragma once

// Turning a Windows path read from outside data (registry values, launcher files, downloaded
// JSON) into a host path inside the prefix. This is the one place where that happens.

#include <string>
#include <string_view>

namespace stelo::win32 {

// "C:\\Program Files (x86)\\Steam", "c:/games/x" or a path with doubled backslashes becomes
// a host path: the drive letter goes through the prefix, "\" becomes "/", and each component
// that does not exist as written is matched case-insensitively against its folder. "." and ".."
// are resolved as Windows does, never above the drive's root. A path without a drive letter
// is only normalised ("\" to "/"). An unknown drive gives "".
std::string toHostPath(std::string_view windowsPath);

} // namespace stelo::win32
