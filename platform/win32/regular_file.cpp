#include "win32/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace stelo::win32 {
namespace {

// Plain system calls: a scan reads thousands of small files, and a stream's own checks would
// cost more calls than the reading itself.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(int fd)
        : m_fd(fd) {}
    ~ReadOnlyFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    int fd() const { return m_fd; }

    // Reads on until the end of the file or until bytes holds want bytes; false on a read error.
    bool readUpTo(std::string &bytes, std::uint64_t want) const {
        std::size_t got = bytes.size();
        bytes.resize(want);
        while (got < want) {
            const ssize_t n = ::read(m_fd, bytes.data() + got, want - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                bytes.resize(got);
                return n == 0;
            }
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

RegularFileRead failed(RegularFileRead read, RegularFileRead::Outcome outcome, int error = 0) {
    read.outcome = outcome;
    read.error = error;
    read.bytes.clear();
    return read;
}

} // namespace

std::string RegularFileRead::reason(std::uint64_t maxBytes) const {
    switch (outcome) {
    case Outcome::Read:
        return {};
    case Outcome::CannotOpen:
    case Outcome::ReadFailed:
        return std::strerror(error);
    case Outcome::NotRegular:
        return "not a regular file";
    case Outcome::OverLimit:
        return "file of " + std::to_string(status.st_size) + " bytes is over the limit of " +
               std::to_string(maxBytes) + " bytes";
    case Outcome::Grew:
        return "file grew over the limit of " + std::to_string(maxBytes) + " bytes";
    }
    return {};
}

int openRegularFile(const std::filesystem::path &file, RegularFileRead &read) {
    // O_NONBLOCK: opening a FIFO would otherwise wait until some process opens it for writing.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &read.status) != 0) {
        read.outcome = RegularFileRead::Outcome::CannotOpen;
        read.error = errno;
    } else if (!S_ISREG(read.status.st_mode)) {
        read.outcome = RegularFileRead::Outcome::NotRegular;
    } else {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

RegularFileRead readRegularFile(const std::filesystem::path &file, std::uint64_t maxBytes) {
    RegularFileRead read;
    const ReadOnlyFile opened(openRegularFile(file, read));
    if (opened.fd() < 0) {
        return read;
    }
    const auto size = static_cast<std::uint64_t>(read.status.st_size);
    if (size > maxBytes) {
        return failed(std::move(read), RegularFileRead::Outcome::OverLimit);
    }
    // Read one byte past the size, so that a buffer the size of the limit is made only for a file
    // that grew meanwhile, and one byte past the limit: a file that grows while it is read is
    // caught too.
    bool complete = opened.readUpTo(read.bytes, size + 1);
    if (complete && read.bytes.size() > size) {
        complete = opened.readUpTo(read.bytes, maxBytes + 1);
    }
    if (!complete) {
        return failed(std::move(read), RegularFileRead::Outcome::ReadFailed, errno);
    }
    if (read.bytes.size() > maxBytes) {
        return failed(std::move(read), RegularFileRead::Outcome::Grew);
    }
    read.outcome = RegularFileRead::Outcome::Read;
    return read;
}

std::optional<std::string> readFileHead(const std::filesystem::path &file, std::uint64_t maxBytes) {
    const ReadOnlyFile opened(::open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    std::string bytes;
    if (opened.fd() < 0 || !opened.readUpTo(bytes, maxBytes)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace stelo::win32
