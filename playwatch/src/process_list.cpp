#include "process_list.h"

#include "win32/unicode.h"

#include <algorithm>
#include <array>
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
        const ssize_t n =
            ::read(fd.get(), buffer.data() + total, buffer.size() - static_cast<std::size_t>(total));
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        total += n;
        // argv[0] ends at the first NUL; what follows is not needed.
        if (std::find(buffer.data() + total - n, buffer.data() + total, '\0') != buffer.data() + total) {
            break;
        }
    }
    return total;
}

// The executable name of one process; empty when none of its sources can be read.
std::string processName(int procFd, const char *pidText, std::array<char, kMaxNameBytes> &buffer) {
    const std::string dir(pidText);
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
    // fdopendir takes over the descriptor it is given.
    DIR *dir = ::fdopendir(::dup(procFd.get()));
    if (!dir) {
        return std::nullopt;
    }
    ProcessList list;
    std::array<char, kMaxNameBytes> buffer{};
    while (const dirent *entry = ::readdir(dir)) {
        const auto pid = pidOf(entry->d_name);
        if (!pid) {
            continue;
        }
        const std::string name = processName(procFd.get(), entry->d_name, buffer);
        if (!name.empty()) {
            list.m_entries.push_back({*pid, stelo::win32::foldCase(stelo::win32::utf8ToUtf16(name))});
        }
    }
    ::closedir(dir);
    std::sort(list.m_entries.begin(), list.m_entries.end(),
              [](const ProcessEntry &a, const ProcessEntry &b) { return a.pid < b.pid; });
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
