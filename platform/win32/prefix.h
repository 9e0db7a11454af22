#pragma once

// The Windows machine the application sees is a Wine-style prefix folder: drive C: is
// <prefix>/drive_c, other drive letters are the links in <prefix>/dosdevices, and the
// user's known folders live under drive_c/users/<user>.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stelo::win32 {

// WINEPREFIX when set, else ~/.wine.
std::filesystem::path prefixRoot();

// The host folder behind a drive letter (case-insensitive), or nothing when the prefix has no
// such drive.
std::optional<std::filesystem::path> driveRoot(char letter);

// The Windows user name used inside the prefix: the login name, "user" when unknown.
std::string prefixUserName();

// Host paths of the known folders inside the prefix (none is created).
std::filesystem::path userProfileDir();
std::filesystem::path documentsDir();
std::filesystem::path roamingAppDataDir();
std::filesystem::path localAppDataDir();
std::filesystem::path programDataDir();

// The value of an environment variable, or nothing when unset.
std::optional<std::string> envValue(const char *name);

} // namespace stelo::win32
