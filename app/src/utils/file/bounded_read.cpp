#include "utils/file/bounded_read.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelo {
namespace {

// Plain system calls: a scan reads thousands of small files, and a file object's own checks
// would cost more calls than the reading itself.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    int fd() const { return m_fd; }

    // Reads on until the end of the file or until bytes holds want bytes; false on a read error.
    bool readUpTo(QByteArray &bytes, qint64 want) const {
        qsizetype got = bytes.size();
        bytes.resize(want);
        while (got < want) {
            const ssize_t n = ::read(m_fd, bytes.data() + got, static_cast<size_t>(want - got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                bytes.resize(got);
                return n == 0;
            }
            got += n;
        }
        return true;
    }

private:
    int m_fd;
};

std::optional<QByteArray> failed(QString *error, const QString &reason) {
    if (error) {
        *error = reason;
    }
    return std::nullopt;
}

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString overLimit(qint64 size, qint64 maxBytes) {
    return QStringLiteral("file of %1 bytes is over the limit of %2 bytes").arg(size).arg(maxBytes);
}

// A file built into the program (":/...") is held in memory by Qt and never grows.
std::optional<QByteArray> readResource(const QString &path, qint64 maxBytes, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(error, file.errorString());
    }
    if (file.size() > maxBytes) {
        return failed(error, overLimit(file.size(), maxBytes));
    }
    return file.readAll();
}

} // namespace

int openRegularFile(const QString &path, QString *error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        const int code = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        failed(error, systemError(code));
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        failed(error, QStringLiteral("not a regular file"));
        return -1;
    }
    return fd;
}

std::optional<QByteArray> readFileBounded(const QString &path, qint64 maxBytes, QString *error) {
    if (path.startsWith(QLatin1Char(':'))) {
        return readResource(path, maxBytes, error);
    }
    const ReadOnlyFile file(path);
    struct stat status {};
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0) {
        return failed(error, systemError(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        return failed(error, systemError(EISDIR));
    }
    const qint64 size = status.st_size;
    if (size > maxBytes) {
        return failed(error, overLimit(size, maxBytes));
    }
    // Read one byte past the size, so that a buffer the size of the limit is made only for a file
    // that grew meanwhile, and one byte past the limit: a file that grows while it is read is
    // caught too.
    QByteArray bytes;
    bool read = file.readUpTo(bytes, size + 1);
    if (read && bytes.size() > size) {
        read = file.readUpTo(bytes, maxBytes + 1);
    }
    if (!read) {
        return failed(error, systemError(errno));
    }
    if (bytes.size() > maxBytes) {
        return failed(error, QStringLiteral("file grew over the limit of %1 bytes").arg(maxBytes));
    }
    return bytes;
}

} // namespace stelo
