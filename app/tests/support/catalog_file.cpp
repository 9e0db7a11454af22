/*
 * Reads the translators' JSON catalogs straight from the source tree, with the folder fixed at
 * build time through STELO_SOURCE_DIR.
 */
#include "support/catalog_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace stelo::test {

const std::vector<std::pair<Locale, QString>> &translatedCatalogs() {
    // Built once, on the first call. Each catalog name is the language code, except Chinese, whose
    // file is zh_CN.
    static const std::vector<std::pair<Locale, QString>> catalogs{
        {Locale(QStringLiteral("de"), QStringLiteral("DE")), QStringLiteral("de")},
        {Locale(QStringLiteral("es"), QStringLiteral("ES")), QStringLiteral("es")},
        {Locale(QStringLiteral("fr"), QStringLiteral("FR")), QStringLiteral("fr")},
        {Locale(QStringLiteral("ja"), QStringLiteral("JP")), QStringLiteral("ja")},
        {Locale(QStringLiteral("ko"), QStringLiteral("KR")), QStringLiteral("ko")},
        {Locale(QStringLiteral("zh"), QStringLiteral("CN")), QStringLiteral("zh_CN")},
    };
    return catalogs;
}

QString catalogFileText(const QString &catalog, const QString &key) {
    QFile file(QStringLiteral(STELO_SOURCE_DIR "/app/src/l10n/catalogs/") + catalog +
               QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // A file that is not valid JSON, or that lacks the key, yields an empty object or an undefined
    // value, and toString turns either into an empty string.
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

} // namespace stelo::test
