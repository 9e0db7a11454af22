#include "win32/user_folders.h"

#include "win32/environment.h"
#include "win32/paths.h"
#include "win32/prefix.h"

namespace stelo::win32 {

std::string profileFolderFromEnvironment() {
    const auto profile = envValue("USERPROFILE");
    return profile ? toHostPath(*profile) : std::string();
}

std::string profileFolder() {
    const std::string profile = profileFolderFromEnvironment();
    return profile.empty() ? userProfileDir().string() : profile;
}

std::string documentsFolder() {
    const std::string profile = profileFolderFromEnvironment();
    if (profile.empty()) {
        return documentsDir().string();
    }
    return profile + "/Documents";
}

} // namespace stelo::win32
