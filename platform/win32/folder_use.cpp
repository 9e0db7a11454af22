#include "win32/folder_use.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace stelo::win32 {
namespace fs = std::filesystem;

namespace {

// Whether place lies in folder, whole components compared; both are normal absolute paths.
bool isInside(std::string_view place, std::string_view folder) {
    return place.starts_with(folder) &&
           (place.size() == folder.size() || folder.ends_with('/') || place[folder.size()] == '/');
}

// When the folder was made, in seconds since the epoch; none where the file system does not
// keep it.
std::optional<double> birthTime(const fs::path &folder) {
    struct statx status {};
    if (::statx(AT_FDCWD, folder.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) != 0 ||
        (status.stx_mask & STATX_BTIME) == 0) {
        return std::nullopt;
    }
    return static_cast<double>(status.stx_btime.tv_sec) + status.stx_btime.tv_nsec / 1e9;
}

// A process that hides where it works may use a folder unless it is known to have started
// before the folder was made, so that it is not the installer started from there.
bool mayUse(const ProcessEntry &seen, const std::optional<double> &birth) {
    return seen.hidden && (!seen.startedBy || !birth || *seen.startedBy >= *birth);
}

} // namespace

std::vector<FolderUse> foldersInUse(const ProcessTable &processes, const std::vector<fs::path> &folders) {
    std::vector<FolderUse> use(folders.size(), FolderUse::unused);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string wanted = comparablePath(folders[i]);
        const std::optional<double> birth = birthTime(folders[i]);
        for (const ProcessEntry &seen : processes.processes()) {
            if (std::any_of(seen.places.begin(), seen.places.end(),
                            [&](const std::string &place) { return isInside(place, wanted); })) {
                use[i] = FolderUse::inUse;
                break;
            }
            if (mayUse(seen, birth)) {
                use[i] = FolderUse::unknown;
            }
        }
        if (use[i] == FolderUse::unused && !processes.complete()) {
            use[i] = FolderUse::unknown;
        }
    }
    return use;
}

std::vector<FolderUse> foldersInUse(const std::vector<fs::path> &folders) {
    return foldersInUse(ProcessTable::read(), folders);
}

} // namespace stelo::win32
