#include "utils/file/bounded_read.h"

#include <QFile>

namespace stelo {

std::optional<QByteArray> readFileBounded(const QString &path, qint64 maxBytes, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size > maxBytes) {
        if (error) {
            *error = QStringLiteral("file of %1 bytes is over the limit of %2 bytes").arg(size).arg(maxBytes);
        }
        return std::nullopt;
    }
    // Read one byte past the size, so that a buffer the size of the limit is made only for a file
    // that grew meanwhile, and one byte past the limit: a file that grows while it is read is
    // caught too.
    QByteArray bytes = file.read(size + 1);
    if (bytes.size() > size) {
        bytes += file.read(maxBytes + 1 - bytes.size());
    }
    if (bytes.size() > maxBytes) {
        if (error) {
            *error = QStringLiteral("file grew over the limit of %1 bytes").arg(maxBytes);
        }
        return std::nullopt;
    }
    return bytes;
}

} // namespace stelo
