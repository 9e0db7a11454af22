#pragma once

// An exclusive lock that other processes see, held on a lock file: flock here, LockFileEx on
// Windows. The lock belongs to the open file, not to a thread: two threads of one process that
// each hold a FileLock of one path exclude each other, but one thread must not take a second
// lock of a path it holds.

#include <cstddef>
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

    // The holder's note to the processes that find the lock busy (where they can reach it), in
    // place of what the file held; false when the lock is not held or the write fails.
    bool write(const std::string &note);
    // The note in the lock file at path, up to limit bytes, read without the lock, without
    // following a link and without creating the file; empty when there is none.
    static std::string read(const std::filesystem::path &path, std::size_t limit);

private:
    int m_fd = -1;
    Status m_status = Status::failed;
    std::string m_error;
};

} // namespace stelo::win32
