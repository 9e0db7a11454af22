/*
 * Serves the demo mod lists from compiled-in resources, replacing "{base}" with the backend's
 * address on each request.
 */
#include "mod_list_storage.h"

#include <QFile>
#include <QRegularExpression>

namespace stelo::devbackend {
namespace {

// The beta list of the demo is the same document.
QString storedName(const QString &name) {
    return name == QLatin1String("stelo_mod_list_beta.json") ? QStringLiteral("stelo_mod_list.json") : name;
}

} // namespace

void ModListStorage::serve(QHttpServer &server, std::function<QString()> origin) {
    server.route(QStringLiteral("/storage/modlist/<arg>"), QHttpServerRequest::Method::Get,
                 [origin](const QString &name) {
                     // The requested name, not the stored one, must be a plain .json name, so
                     // "stelo_mod_list_beta.json" passes and is read as stelo_mod_list.json;
                     // open() runs only after the match, and either failure gives 404.
                     static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]+\\.json$"));
                     QFile file(QStringLiteral(":/devbackend/demo/storage/modlist/") + storedName(name));
                     if (!plainName.match(name).hasMatch() || !file.open(QIODevice::ReadOnly)) {
                         return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
                     }
                     QByteArray text = file.readAll();
                     text.replace("{base}", origin().toUtf8());
                     return QHttpServerResponse("application/json", text);
                 });
}

} // namespace stelo::devbackend
