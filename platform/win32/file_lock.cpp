#include "win32/file_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace stelo::win32 {

FileLock::FileLock(const std::filesystem::path &path, bool wait) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = path.string() + ": " + std::strerror(errno);
        return;
    }
    int result = 0;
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
    m_fd = -1;
}

FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

} // namespace stelo::win32
