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

// The prefix a process with these WINEPREFIX and HOME values works in, by the rule of prefixRoot:
// WINEPREFIX when it is not empty, else ".wine" below home; nothing with neither.
std::optional<std::filesystem::path> prefixOf(const std::optional<std::string> &winePrefix,
                                              const std::optional<std::string> &home);

// The prefix the process in procPath ("/proc/<pid>", read below the sysroot) works in, by the
// same rule from its own environment; nothing when its environment cannot be read or names
// neither.
std::optional<std::filesystem::path> processPrefix(const std::string &procPath);

// The host folder behind a drive letter (case-insensitive), or nothing when the prefix has no
// such drive.
std::optional<std::filesystem::path> driveRoot(char letter);
// The same in another prefix, as a program running there sees its drives.
std::optional<std::filesystem::path> driveRootIn(const std::filesystem::path &prefix, char letter);

// The Windows user name used inside the prefix: the login name ($USER, else the account's), or
// "wine", as Wine names it when it cannot tell, when there is none or it is not a plain folder
// name (empty, "." or "..", or holding a path separator).
std::string prefixUserName();

// The login name that prefixUserName refused ("" when there is none), or nothing when it took
// the login name as it is.
std::optional<std::string> refusedUserName();

// Host paths of the known folders inside the prefix (none is created).
std::filesystem::path userProfileDir();
std::filesystem::path documentsDir();
std::filesystem::path roamingAppDataDir();
std::filesystem::path localAppDataDir();
std::filesystem::path programDataDir();

} // namespace stelo::win32
