/*
 * Checks file names taken from request addresses and answers whole files from a path. The check
 * admits no "/" and no leading dot, so a name such as "../x" or ".hidden" never reaches the folder
 * join.
 */
#include "served_file.h"

#include <QFile>
#include <QRegularExpression>

namespace stelo::devbackend {

bool isPlainFileName(const QString &name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return plain.match(name).hasMatch() && !name.startsWith(QLatin1Char('.'));
}

QHttpServerResponse servedFile(const QString &path, const QByteArray &mimeType) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    }
    return QHttpServerResponse(mimeType, file.readAll());
}

} // namespace stelo::devbackend
