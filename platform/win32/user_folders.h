#pragma once

// The user's own folders as the application and the native plugins both see them. USERPROFILE
// holds the profile as a Windows path ("C:\users\name"), so it goes through toHostPath; the
// results are UTF-8 host paths.

#include <string>

namespace stelo::win32 {

// USERPROFILE as a host path; "" when it is unset or names no drive of the prefix.
std::string profileFolderFromEnvironment();

// The user's profile folder: USERPROFILE, else the prefix user's (drive_c/users/<user>).
std::string profileFolder();

// The profile's Documents folder; without a profile, the prefix user's, never a relative path.
std::string documentsFolder();

} // namespace stelo::win32
