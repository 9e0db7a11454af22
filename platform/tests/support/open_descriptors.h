#pragma once

// The descriptors a process holds, as /proc shows them from outside: a program we start must hold
// none of the files its starter opened, and our own files must be closed on exec.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace stelo::test {

// What a descriptor is open on: a file, a pipe or a socket, whichever name it is reached by.
struct OpenFile {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const OpenFile &) const = default;
};

inline OpenFile openFileOf(const struct stat &status) {
    return {status.st_dev, status.st_ino};
}

// What the path names now; nothing matches a path that cannot be looked at.
inline OpenFile openFileAt(const std::filesystem::path &path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? openFileOf(status) : OpenFile{};
}

inline OpenFile openFileOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? openFileOf(status) : OpenFile{};
}

// The descriptors of the process open on any of the files.
inline std::vector<int> descriptorsOn(pid_t pid, const std::vector<OpenFile> &files) {
    std::vector<int> found;
    std::error_code error;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const OpenFile file = openFileAt(entry->path());
        for (const OpenFile &wanted : files) {
            if (file == wanted && wanted.inode != 0) {
                found.push_back(std::stoi(entry->path().filename().string()));
            }
        }
    }
    return found;
}

inline bool closesOnExec(int fd) {
    const int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

} // namespace stelo::test
