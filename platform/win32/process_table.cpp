#include "win32/process_table.h"

#include "win32/paths.h"
#include "win32/prefix.h"
#include "win32/sysroot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>
#include <system_error>

namespace stelo::win32 {
namespace fs = std::filesystem;

namespace {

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
std::optional<std::string> linkTarget(const fs::path &link, bool *hidden) {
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
    return text;
}

bool isWindowsPath(std::string_view program) {
    return program.size() >= 3 && std::isalpha(static_cast<unsigned char>(program[0])) && program[1] == ':' &&
           (program[2] == '\\' || program[2] == '/');
}

// Whether argv[0] names a Windows program, whose prefix its checks ask for: a Windows path, or a
// name ending in ".exe" in any case.
bool isWindowsProgram(std::string_view program) {
    constexpr std::string_view exe = ".exe";
    return isWindowsPath(program) ||
           (program.size() > exe.size() &&
            std::equal(exe.begin(), exe.end(), program.end() - static_cast<std::ptrdiff_t>(exe.size()),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }));
}

// The host path of the program argv[0] names: a host path as it stands, a Windows path through
// the drives of the prefix the process runs in (this one's when that cannot be read); none for a
// bare or relative name (the working folder tells where that one runs).
std::optional<std::string> programPlace(ProcessEntry &process) {
    if (isWindowsProgram(process.program)) {
        process.prefix = processPrefix(process.procPath);
        process.prefixRead = true;
    }
    if (process.program.starts_with('/')) {
        return comparablePath(fs::path(process.program));
    }
    if (!isWindowsPath(process.program)) {
        return std::nullopt;
    }
    const std::string host = toHostPathIn(process.prefix.value_or(prefixRoot()), process.program);
    return host.empty() ? std::nullopt : std::optional<std::string>(comparablePath(fs::path(host)));
}

// argv as /proc shows it: each argument ends in a NUL.
void takeArgv(std::string_view cmdline, ProcessEntry &process) {
    std::size_t begin = 0;
    for (std::size_t end = cmdline.find('\0'); begin < cmdline.size(); end = cmdline.find('\0', begin)) {
        const std::string_view argument =
            cmdline.substr(begin, end == std::string_view::npos ? end : end - begin);
        if (begin == 0) {
            process.program = argument;
        } else {
            process.arguments.emplace_back(argument);
        }
        begin = end == std::string_view::npos ? cmdline.size() : end + 1;
    }
}

// What the process in processDir ("/proc/<pid>" inside the sysroot) shows; none when it ended
// while it was read.
std::optional<ProcessEntry> readProcess(const fs::path &processDir, const std::string &procPath,
                                        std::optional<long long> boot) {
    const bool own = ownedByThisUser(processDir);
    ProcessEntry seen;
    seen.procPath = procPath;
    const std::optional<std::string> cmdline = readSysrootFile(procPath + "/cmdline", 4096);
    if (!cmdline) {
        std::error_code error;
        if (!fs::exists(processDir, error)) {
            return std::nullopt;
        }
        seen.hidden = own;
    } else {
        takeArgv(*cmdline, seen);
        if (auto program = programPlace(seen)) {
            seen.places.push_back(std::move(*program));
        }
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

bool isProcessId(const std::string &name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

std::string comparablePath(const fs::path &path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    fs::path normal = (error ? path : canonical).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal.string();
}

ProcessTable ProcessTable::read() {
    ProcessTable table;
    const std::optional<long long> boot = bootTime();
    std::error_code error;
    fs::directory_iterator it(sysrootPath("/proc"), error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isProcessId(name)) {
            continue;
        }
        if (std::optional<ProcessEntry> seen = readProcess(it->path(), "/proc/" + name, boot)) {
            table.m_processes.push_back(std::move(*seen));
        }
    }
    // A listing that failed or broke off left processes unread.
    table.m_complete = !error;
    return table;
}

std::optional<fs::path> ProcessTable::prefixOf(const ProcessEntry &process) {
    return process.prefixRead ? process.prefix : processPrefix(process.procPath);
}

} // namespace stelo::win32
