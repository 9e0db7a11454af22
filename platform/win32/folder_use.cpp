#include "win32/folder_use.h"

#include "win32/paths.h"
#include "win32/prefix.h"
#include "win32/sysroot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace stelo::win32 {
namespace fs = std::filesystem;

namespace {

// What one process shows of the places it works in.
struct ProcessPlaces {
    std::vector<fs::path> places;
    // A place it should show could not be read.
    bool hidden = false;
    // The latest time, in seconds since the epoch, it may have started at; none when unknown.
    std::optional<double> startedBy;
};

fs::path comparable(const fs::path &path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    fs::path normal = (error ? path : canonical).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

bool isInside(const fs::path &place, const fs::path &folder) {
    const auto [inFolder, inPlace] = std::mismatch(folder.begin(), folder.end(), place.begin(), place.end());
    return inFolder == folder.end();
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

// The machine's boot, in whole seconds since the epoch, from /proc/stat.
std::optional<long long> bootTime() {
    const std::optional<std::string> stat = readSysrootFile("/proc/stat");
    const std::size_t at = stat ? stat->find("\nbtime ") : std::string::npos;
    if (at == std::string::npos) {
        return std::nullopt;
    }
    try {
        return std::stoll(stat->substr(at + 7));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The latest time the process may have started at: its start in clock ticks after the boot
// (the 22nd field of its stat; the name before it may hold blanks and parentheses), and the
// boot's whole seconds rounded up.
std::optional<double> startedBy(const std::string &procPath, std::optional<long long> boot) {
    const std::optional<std::string> stat = readSysrootFile(procPath + "/stat", 4096);
    const std::size_t nameEnd = stat ? stat->rfind(')') : std::string::npos;
    if (!boot || nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat->substr(nameEnd + 1));
    std::string field;
    // The fields after the name start at the third.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            try {
                return static_cast<double>(*boot + 1) +
                       static_cast<double>(std::stoull(field)) / static_cast<double>(::sysconf(_SC_CLK_TCK));
            } catch (const std::exception &) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

bool ownedByThisUser(const fs::path &processDir) {
    struct stat status {};
    return ::stat(processDir.c_str(), &status) == 0 && status.st_uid == ::geteuid();
}

// The file or folder one of a process's links leads to. A link that is not there (a kernel
// thread has no executable, a process may end meanwhile) shows nothing; one that cannot be read
// sets hidden, when given.
std::optional<fs::path> linkTarget(const fs::path &link, bool *hidden) {
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    if (error) {
        if (hidden && error != std::errc::no_such_file_or_directory) {
            *hidden = true;
        }
        return std::nullopt;
    }
    // The kernel marks a file removed while the process holds it.
    std::string text = target.string();
    constexpr std::string_view deleted = " (deleted)";
    if (text.ends_with(deleted)) {
        text.resize(text.size() - deleted.size());
    }
    if (text.empty() || text.front() != '/') {
        // A pipe, a socket or another object that is no file.
        return std::nullopt;
    }
    return fs::path(text);
}

// The program argv[0] names: a host path, or the Windows path Wine shows, taken through the drives
// of the prefix the process runs in; none for a bare or relative name (the working folder tells
// where that one runs).
std::optional<fs::path> programPath(std::string_view argv0, const fs::path &prefix) {
    if (argv0.starts_with('/')) {
        return comparable(fs::path(argv0));
    }
    const bool windowsPath = argv0.size() >= 3 && std::isalpha(static_cast<unsigned char>(argv0[0])) &&
                             argv0[1] == ':' && (argv0[2] == '\\' || argv0[2] == '/');
    if (!windowsPath) {
        return std::nullopt;
    }
    const std::string host = toHostPathIn(prefix, argv0);
    return host.empty() ? std::nullopt : std::optional<fs::path>(comparable(fs::path(host)));
}

// What the process in processDir ("/proc/<pid>" inside the sysroot) shows; none when it ended
// while it was read.
std::optional<ProcessPlaces> readProcess(const fs::path &processDir, const std::string &procPath,
                                         std::optional<long long> boot) {
    const bool own = ownedByThisUser(processDir);
    ProcessPlaces seen;
    const std::optional<std::string> cmdline = readSysrootFile(procPath + "/cmdline", 4096);
    if (!cmdline) {
        std::error_code error;
        if (!fs::exists(processDir, error)) {
            return std::nullopt;
        }
        seen.hidden = own;
    } else if (const auto program = programPath(std::string_view(cmdline->c_str()),
                                                processPrefix(procPath).value_or(prefixRoot()))) {
        seen.places.push_back(*program);
    }
    for (const char *link : {"exe", "cwd"}) {
        if (auto target = linkTarget(processDir / link, own ? &seen.hidden : nullptr)) {
            seen.places.push_back(std::move(*target));
        }
    }
    // The files it holds open witness where it works only where they can be read.
    std::error_code error;
    for (fs::directory_iterator it(processDir / "fd", error), end; !error && it != end; it.increment(error)) {
        if (auto target = linkTarget(it->path(), nullptr)) {
            seen.places.push_back(std::move(*target));
        }
    }
    if (seen.hidden) {
        seen.startedBy = startedBy(procPath, boot);
    }
    return seen;
}

// A process that hides where it works may use a folder unless it is known to have started
// before the folder was made, so that it is not the installer started from there.
bool mayUse(const ProcessPlaces &seen, const std::optional<double> &birth) {
    return seen.hidden && (!seen.startedBy || !birth || *seen.startedBy >= *birth);
}

bool isProcessId(const std::string &name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

std::vector<FolderUse> foldersInUse(const std::vector<fs::path> &folders) {
    std::vector<fs::path> wanted;
    std::vector<std::optional<double>> births;
    for (const fs::path &folder : folders) {
        wanted.push_back(comparable(folder));
        births.push_back(birthTime(folder));
    }
    std::vector<FolderUse> use(folders.size(), FolderUse::unused);
    const std::optional<long long> boot = bootTime();
    std::error_code error;
    fs::directory_iterator it(sysrootPath("/proc"), error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::optional<ProcessPlaces> seen =
            isProcessId(name) ? readProcess(it->path(), "/proc/" + name, boot) : std::nullopt;
        for (std::size_t i = 0; seen && i < wanted.size(); ++i) {
            if (std::any_of(seen->places.begin(), seen->places.end(),
                            [&](const fs::path &place) { return isInside(place, wanted[i]); })) {
                use[i] = FolderUse::inUse;
            } else if (use[i] == FolderUse::unused && mayUse(*seen, births[i])) {
                use[i] = FolderUse::unknown;
            }
        }
    }
    // A listing that failed or broke off left processes unread.
    if (error) {
        std::replace(use.begin(), use.end(), FolderUse::unused, FolderUse::unknown);
    }
    return use;
}

} // namespace stelo::win32
