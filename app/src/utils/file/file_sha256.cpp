#include "utils/file/file_sha256.h"

#include <QCryptographicHash>
#include <QFile>

namespace stelo {

std::optional<QString> fileSha256(const QString &path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return std::nullopt;
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace stelo
