#include "process_list.h"

#include "win32/unicode.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace playwatch {
namespace {

// argv[0] is a path; PATH_MAX bounds it, and a longer one is cut rather than read on.
constexpr std::size_t kMaxNameBytes = 4096;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

std::optional<int32_t> pidOf(const char *name) {
    int32_t pid = 0;
    const char *end = name + std::char_traits<char>::length(name);
    const auto [ptr, ec] = std::from_chars(name, end, pid);
    if (ec != std::errc() || ptr != end || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// Reads up to buffer.size() bytes of a file below dirFd; the number read, or -1.
ssize_t readAt(int dirFd, const std::string &path, std::array<char, kMaxNameBytes> &buffer) {
    const FileDescriptor fd(::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return -1;
    }
    ssize_t total = 0;
    while (total < static_cast<ssize_t>(buffer.size())) {
        const std::size_t wanted = buffer.size() - static_cast<std::size_t>(total);
        const ssize_t n = ::read(fd.get(), buffer.data() + total, wanted);
        if (n < 0) {
            return -1;
        }
        total += n;
        // A short read is the end of a /proc file; argv[0] ends at the first NUL, and what
        // follows it is not needed.
        if (static_cast<std::size_t>(n) < wanted ||
            std::find(buffer.data() + total - n, buffer.data() + total, '\0') != buffer.data() + total) {
            break;
        }
    }
    return total;
}

// The executable name of one process; empty when none of its sources can be read.
std::string processName(int procFd, const std::string &dir, std::array<char, kMaxNameBytes> &buffer) {
    ssize_t size = readAt(procFd, dir + "/cmdline", buffer);
    if (size > 0) {
        const std::string_view argv0(buffer.data(),
                                     std::find(buffer.data(), buffer.data() + size, '\0') - buffer.data());
        if (!argv0.empty()) {
            return std::string(baseName(argv0));
        }
    }
    size = ::readlinkat(procFd, (dir + "/exe").c_str(), buffer.data(), buffer.size());
    if (size > 0) {
        return std::string(baseName(std::string_view(buffer.data(), static_cast<std::size_t>(size))));
    }
    size = readAt(procFd, dir + "/comm", buffer);
    if (size > 0) {
        std::string_view comm(buffer.data(), static_cast<std::size_t>(size));
        while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) {
            comm.remove_suffix(1);
        }
        return std::string(comm);
    }
    return {};
}

// Reads the process ids of a /proc folder; nothing when the folder cannot be read to its end
// (a partial list would make running processes look gone).
std::optional<std::vector<int32_t>> readProcessIds(int procFd) {
    const int dirFd = ::fcntl(procFd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = dirFd < 0 ? nullptr : ::fdopendir(dirFd);
    if (!dir) {
        if (dirFd >= 0) {
            ::close(dirFd);
        }
        return std::nullopt;
    }
    std::vector<int32_t> pids;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (const auto pid = pidOf(entry->d_name)) {
            pids.push_back(*pid);
        }
    }
    const bool complete = errno == 0;
    ::closedir(dir);
    if (!complete) {
        return std::nullopt;
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<ProcessList> ProcessList::read(const std::filesystem::path &procDir) {
    const FileDescriptor procFd(::open(procDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (procFd.get() < 0) {
        return std::nullopt;
    }
    const auto pids = readProcessIds(procFd.get());
    if (!pids) {
        return std::nullopt;
    }
    ProcessList list;
    list.m_entries.reserve(pids->size());
    std::array<char, kMaxNameBytes> buffer{};
    for (const int32_t pid : *pids) {
        const std::string name = processName(procFd.get(), std::to_string(pid), buffer);
        if (!name.empty()) {
            list.m_entries.push_back({pid, stelo::win32::foldCase(stelo::win32::utf8ToUtf16(name))});
        }
    }
    return list;
}

int32_t ProcessList::findProcessId(std::u16string_view exeName) const {
    if (exeName.empty()) {
        return 0;
    }
    const std::u16string folded = stelo::win32::foldCase(exeName);
    for (const auto &entry : m_entries) {
        if (entry.foldedName == folded) {
            return entry.pid;
        }
    }
    return 0;
}

} // namespace playwatch
