#include "demo_mod_files.h"

#include <QFile>
#include <QHttpServerResponse>
#include <QRegularExpression>

namespace stelo::devbackend {
namespace {

bool isPlainFileName(const QString &name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return plain.match(name).hasMatch() && !name.startsWith(QLatin1Char('.'));
}

QHttpServerResponse fileReply(const QString &path, const QByteArray &mimeType) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    }
    return QHttpServerResponse(mimeType, file.readAll());
}

} // namespace

void serveDemoModFiles(QHttpServer &server) {
    server.route(QStringLiteral("/mods/<arg>"), QHttpServerRequest::Method::Get, [](const QString &name) {
        if (!isPlainFileName(name) || !name.endsWith(QLatin1String(".zip"))) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        }
        return fileReply(QStringLiteral(STELO_DEMO_MODS_DIR "/") + name, "application/zip");
    });
    server.route(QStringLiteral("/configs/<arg>"), QHttpServerRequest::Method::Get, [](const QString &name) {
        if (!isPlainFileName(name)) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        }
        return fileReply(QStringLiteral(":/devbackend/demo/configs/") + name, "application/octet-stream");
    });
}

} // namespace stelo::devbackend
