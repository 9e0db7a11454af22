/*
 * Registers the two picture routes. Both go through picture, which accepts only plain names ending
 * in ".png" or ".jpg" and takes the content type from that ending. The image-store route also
 * checks its app id, because that segment becomes a folder in the path.
 */
#include "demo_pictures.h"

#include "served_file.h"

namespace stelo::devbackend {
namespace {

QHttpServerResponse picture(const QString &folder, const QString &name) {
    const bool png = name.endsWith(QLatin1String(".png"));
    // The endings are compared case-sensitively, so "cover.PNG" matches neither and gets 404.
    if (!isPlainFileName(name) || (!png && !name.endsWith(QLatin1String(".jpg")))) {
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    }
    return servedFile(folder + name, png ? "image/png" : "image/jpeg");
}

} // namespace

void serveDemoPictures(QHttpServer &server) {
    server.route(
        QStringLiteral("/storage/pictures/<arg>"), QHttpServerRequest::Method::Get,
        [](const QString &name) { return picture(QStringLiteral(":/devbackend/demo/pictures/"), name); });
    server.route(QStringLiteral("/image-store/steam/apps/<arg>/<arg>"), QHttpServerRequest::Method::Get,
                 [](const QString &appId, const QString &name) {
                     if (!isPlainFileName(appId)) {
                         return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
                     }
                     return picture(QStringLiteral(":/devbackend/demo/image-store/steam/apps/") + appId +
                                        QLatin1Char('/'),
                                    name);
                 });
}

} // namespace stelo::devbackend
