/*
 * Works out which prefix folder this process or another process uses, and maps drive letters and
 * the user's known folders to host paths under it. prefixRoot and processPrefix each gather a
 * WINEPREFIX and a HOME value and pass them to prefixOf, so one rule decides in both cases;
 * prefixRoot takes them from this environment, processPrefix from a process's environ file. When
 * HOME is unset or empty, prefixRoot falls back to the user database, and loginName does the same
 * when USER gives no value. Known folders are rebuilt from prefixRoot and prefixUserName on each
 * call, with nothing cached.
 */
#include "win32/prefix.h"

#include "win32/environment.h"
#include "win32/sysroot.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace stelo::win32 {
namespace {

// A field of this user's entry in the user database. getpwuid answers in storage that every thread
// shares and that its next call rewrites while it searches, so workers asking at once read each
// other's half-written entries; the reentrant form writes into a buffer of this call's own.
std::optional<std::string> ownUserEntry(char *passwd::*field) {
    // The buffer doubles from 1 KiB while the lookup answers ERANGE, up to 1 MiB: 1024, 2048, …
    // 1048576. An entry that still does not fit ends the loop with ERANGE and gives nothing.
    constexpr std::size_t kMaxBuffer = 1 << 20;
    std::vector<char> buffer(1024);
    passwd entry{};
    passwd *found = nullptr;
    int error = 0;
    while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kMaxBuffer) {
        buffer.resize(buffer.size() * 2);
    }
    // found stays null when the user has no entry, even with error 0. A null field counts the same
    // as no entry.
    if (error != 0 || found == nullptr || found->*field == nullptr) {
        return std::nullopt;
    }
    return std::string(found->*field);
}

} // namespace

std::optional<fs::path> prefixOf(const std::optional<std::string> &winePrefix,
                                 const std::optional<std::string> &home) {
    // An empty WINEPREFIX counts as unset, so HOME decides. HOME "/home/a" gives "/home/a/.wine".
    if (winePrefix && !winePrefix->empty()) {
        return fs::path(*winePrefix);
    }
    if (home && !home->empty()) {
        return fs::path(*home) / ".wine";
    }
    return std::nullopt;
}

fs::path prefixRoot() {
    std::optional<std::string> home = envValue("HOME");
    // With neither a HOME nor a database entry and no WINEPREFIX, the relative ".wine" is
    // returned, so the result is never empty.
    if (!home || home->empty()) {
        home = ownUserEntry(&passwd::pw_dir);
    }
    return prefixOf(envValue("WINEPREFIX"), home).value_or(fs::path(".wine"));
}

std::optional<fs::path> processPrefix(const std::string &procPath) {
    const std::optional<std::string> environment = readSysrootFile(procPath + "/environ", 1 << 20);
    if (!environment) {
        return std::nullopt;
    }
    std::optional<std::string> winePrefix;
    std::optional<std::string> home;
    for (std::size_t start = 0; start < environment->size();) {
        // A last entry without a trailing NUL ends at the text's end: find gives npos, which min
        // caps to the size. A later entry with the same name overrides an earlier one.
        const std::size_t end = std::min(environment->find('\0', start), environment->size());
        const std::string_view entry(environment->data() + start, end - start);
        if (entry.starts_with("WINEPREFIX=")) {
            // 11 and 5 are the lengths of "WINEPREFIX=" and "HOME=". A variable that is set but
            // empty stays an empty string, which prefixOf treats as unset.
            winePrefix = entry.substr(11);
        } else if (entry.starts_with("HOME=")) {
            home = entry.substr(5);
        }
        start = end + 1;
    }
    return prefixOf(winePrefix, home);
}

std::optional<fs::path> driveRoot(char letter) {
    return driveRootIn(prefixRoot(), letter);
}

std::optional<fs::path> driveRootIn(const fs::path &root, char letter) {
    // The letter goes through unsigned char so a negative char never reaches tolower. Anything
    // outside a–z gives nothing.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower < 'a' || lower > 'z') {
        return std::nullopt;
    }
    // C: maps to drive_c whether or not a dosdevices link exists, and that folder's existence is
    // not checked.
    if (lower == 'c') {
        return root / "drive_c";
    }
    std::error_code ec;
    const fs::path link = root / "dosdevices" / (std::string(1, lower) + ":");
    // An error from exists counts as no drive. canonical follows the link, so the result is the
    // host folder it leads to.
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
    // When envValue gives a value, even an empty one, the user database is not asked.
    if (auto user = envValue("USER")) {
        return user;
    }
    return ownUserEntry(&passwd::pw_name);
}

// A name that stays one folder inside drive_c/users.
bool isPlainName(std::string_view name) {
    // Rejects names that would not stay one component below drive_c/users, such as "a/b" or "..".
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
    // Nothing when the login was accepted; otherwise the refused login itself (e.g. ".."), or ""
    // when none could be found.
    return login.value_or(std::string());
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
