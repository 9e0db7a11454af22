#include "support/catalog_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace stelo::test {

QString catalogFileText(const QString &catalog, const QString &key) {
    QFile file(QStringLiteral(STELO_SOURCE_DIR "/app/src/l10n/catalogs/") + catalog +
               QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

} // namespace stelo::test
