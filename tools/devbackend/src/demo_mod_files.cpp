/*
 * Registers two GET routes: mod archives read from the build's mods folder, and configuration
 * files from the compiled-in demo configs. A name that is not a plain file name, or a mod name
 * without ".zip", is answered with 404 before any file is opened.
 */
#include "demo_mod_files.h"

#include "served_file.h"

namespace stelo::devbackend {

void serveDemoModFiles(QHttpServer &server) {
    server.route(QStringLiteral("/mods/<arg>"), QHttpServerRequest::Method::Get, [](const QString &name) {
        if (!isPlainFileName(name) || !name.endsWith(QLatin1String(".zip"))) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        }
        return servedFile(QStringLiteral(STELO_DEMO_MODS_DIR "/") + name, "application/zip");
    });
    server.route(QStringLiteral("/configs/<arg>"), QHttpServerRequest::Method::Get, [](const QString &name) {
        if (!isPlainFileName(name)) {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        }
        return servedFile(QStringLiteral(":/devbackend/demo/configs/") + name, "application/octet-stream");
    });
}

} // namespace stelo::devbackend
