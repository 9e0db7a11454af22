#include "win32/prefix.h"

#include "win32/environment.h"

#include <cctype>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace stelo::win32 {

fs::path prefixRoot() {
    if (auto prefix = envValue("WINEPREFIX"); prefix && !prefix->empty()) {
        return fs::path(*prefix);
    }
    std::string home = envValue("HOME").value_or("");
    if (home.empty()) {
        if (const passwd *pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    return fs::path(home) / ".wine";
}

std::optional<fs::path> driveRoot(char letter) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower < 'a' || lower > 'z') {
        return std::nullopt;
    }
    const fs::path root = prefixRoot();
    if (lower == 'c') {
        return root / "drive_c";
    }
    std::error_code ec;
    const fs::path link = root / "dosdevices" / (std::string(1, lower) + ":");
    if (!fs::exists(link, ec)) {
        return std::nullopt;
    }
    const fs::path target = fs::canonical(link, ec);
    if (ec) {
        return std::nullopt;
    }
    return target;
}

namespace {

constexpr const char *kFallbackUserName = "wine";

std::optional<std::string> loginName() {
    if (auto user = envValue("USER")) {
        return user;
    }
    if (const passwd *pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) {
        return std::string(pw->pw_name);
    }
    return std::nullopt;
}

// A name that stays one folder inside drive_c/users.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

} // namespace

std::string prefixUserName() {
    const auto login = loginName();
    return login && isPlainName(*login) ? *login : kFallbackUserName;
}

std::optional<std::string> refusedUserName() {
    const auto login = loginName();
    if (login && isPlainName(*login)) {
        return std::nullopt;
    }
    return login.value_or(std::string());
}

bool prefixLooksEmpty() {
    const fs::path root = prefixRoot();
    std::error_code ec;
    return !fs::exists(root / "system.reg", ec) && !fs::exists(root / "user.reg", ec) &&
           !fs::exists(root / "drive_c", ec);
}

fs::path userProfileDir() {
    return prefixRoot() / "drive_c" / "users" / prefixUserName();
}

fs::path documentsDir() {
    return userProfileDir() / "Documents";
}

fs::path roamingAppDataDir() {
    return userProfileDir() / "AppData" / "Roaming";
}

fs::path localAppDataDir() {
    return userProfileDir() / "AppData" / "Local";
}

fs::path programDataDir() {
    return prefixRoot() / "drive_c" / "ProgramData";
}

} // namespace stelo::win32
