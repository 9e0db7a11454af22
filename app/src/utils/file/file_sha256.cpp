#include "utils/file/file_sha256.h"

#include "utils/file/bounded_read.h"

#include <QCryptographicHash>
#include <QFile>

namespace stelo {

std::optional<QString> fileSha256(const QString &path) {
    // The file a caller found at the path may have been replaced since: a FIFO must not hold it.
    QFile file;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!openRegularFile(file, path) || !hash.addData(&file)) {
        return std::nullopt;
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace stelo
