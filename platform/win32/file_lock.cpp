/*
 * Takes an flock lock on a lock file and lets the holder replace the file's content with a note.
 * Other processes can read that note without taking the lock.
 */
#include "win32/file_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace stelo::win32 {

FileLock::FileLock(const std::filesystem::path &path, bool wait) {
    // O_CLOEXEC keeps started programs from inheriting the descriptor, and with it the lock.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = path.string() + ": " + std::strerror(errno);
        return;
    }
    int result = 0;
    // A signal during a wait makes flock fail with EINTR, and the call is retried rather than
    // reported.
    do {
        result = ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_status = Status::held;
        return;
    }
    m_status = errno == EWOULDBLOCK ? Status::busy : Status::failed;
    if (m_status == Status::failed) {
        m_error = path.string() + ": " + std::strerror(errno);
    }
    ::close(m_fd);
    // The descriptor is cleared so that write refuses and the destructor does not close it a
    // second time.
    m_fd = -1;
}

bool FileLock::write(const std::string &note) {
    // The file is truncated first so that no tail of a longer earlier note survives.
    if (m_status != Status::held || ::ftruncate(m_fd, 0) != 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < note.size()) {
        const ssize_t n =
            ::pwrite(m_fd, note.data() + written, note.size() - written, static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure, so the loop cannot spin.
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FileLock::read(const std::filesystem::path &path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string note(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::pread(fd, note.data() + got, limit - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // The buffer of limit bytes is shrunk to what was read. A read error keeps the bytes that came
    // before it.
    note.resize(got);
    return note;
}

FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

} // namespace stelo::win32
