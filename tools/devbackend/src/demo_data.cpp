/*
 * Reads the four compiled-in demo JSON files, replaces every "{base}" in their raw text with the
 * given origin, parses them and returns them together as one DemoData. A file that cannot be
 * opened, or whose text is not a JSON object, stops the whole load with std::runtime_error.
 */
#include "demo_data.h"

#include <QFile>
#include <QJsonDocument>

#include <stdexcept>

namespace stelo::devbackend {
namespace {

QJsonObject loadFile(const QString &name, const QString &origin) {
    QFile file(QStringLiteral(":/devbackend/demo/backend/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("demo data file missing: " + name.toStdString());
    }
    QByteArray text = file.readAll();
    // The substitution works on the raw bytes before parsing, so a "{base}" in a key is replaced
    // as well as one in a value.
    text.replace("{base}", origin.toUtf8());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw std::runtime_error("demo data file is not a JSON object: " + name.toStdString());
    }
    return document.object();
}

} // namespace

DemoData DemoData::load(const QString &origin) {
    return {loadFile(QStringLiteral("update_offers.json"), origin),
            loadFile(QStringLiteral("support_modules.json"), origin),
            loadFile(QStringLiteral("game_file.json"), origin),
            loadFile(QStringLiteral("custom_app_info.json"), origin)};
}

} // namespace stelo::devbackend
