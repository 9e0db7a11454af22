#include "utils/file/bounded_read.h"

#include "win32/regular_file.h"

#include <QFile>

#include <unistd.h>

namespace stelo {
namespace {

std::optional<QByteArray> failed(QString *error, const QString &reason) {
    if (error) {
        *error = reason;
    }
    return std::nullopt;
}

// A file built into the program (":/...") is held in memory by Qt and never grows.
std::optional<QByteArray> readResource(const QString &path, qint64 maxBytes, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(error, file.errorString());
    }
    if (file.size() > maxBytes) {
        return failed(
            error,
            QStringLiteral("file of %1 bytes is over the limit of %2 bytes").arg(file.size()).arg(maxBytes));
    }
    return file.readAll();
}

} // namespace

int openRegularFile(const QString &path, QString *error) {
    win32::RegularFileRead opening;
    const int fd = win32::openRegularFile(QFile::encodeName(path).toStdString(), opening);
    if (fd < 0) {
        failed(error, QString::fromStdString(opening.reason(0)));
    }
    return fd;
}

bool openRegularFile(QFile &file, const QString &path, QString *error) {
    const int fd = openRegularFile(path, error);
    if (fd < 0) {
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failed(error, file.errorString());
        return false;
    }
    return true;
}

std::optional<QByteArray> readFileBounded(const QString &path, qint64 maxBytes, QString *error) {
    if (path.startsWith(QLatin1Char(':'))) {
        return readResource(path, maxBytes, error);
    }
    const auto limit = static_cast<std::uint64_t>(std::max<qint64>(maxBytes, 0));
    const win32::RegularFileRead read = win32::readRegularFile(QFile::encodeName(path).toStdString(), limit);
    if (!read.ok()) {
        return failed(error, QString::fromStdString(read.reason(limit)));
    }
    return QByteArray::fromStdString(read.bytes);
}

} // namespace stelo
