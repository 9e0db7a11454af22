#pragma once

// An exclusive lock that other processes see, held on a lock file: flock here, LockFileEx on
// Windows. The lock belongs to the open file, not to a thread: two threads of one process that
// each hold a FileLock of one path exclude each other, but one thread must not take a second
// lock of a path it holds.

#include <filesystem>
#include <string>

namespace stelo::win32 {

class FileLock {
public:
    enum class Status {
        held,
        // Another holder has it and the lock was not waited for.
        busy,
        failed,
    };

    // Opens path (created for the user alone when missing, never through a link) and takes the
    // lock, waiting for another holder to let it go when wait is set.
    FileLock(const std::filesystem::path &path, bool wait);
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

    Status status() const { return m_status; }
    // Why the lock failed (empty otherwise).
    const std::string &error() const { return m_error; }

private:
    int m_fd = -1;
    Status m_status = Status::failed;
    std::string m_error;
};

} // namespace stelo::win32
