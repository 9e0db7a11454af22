#include "utils/download/partial_download.h"

#include "utils/sp/sp_util.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace stelo {

QString PartialDownload::partPath(const QString &directory, const QString &filename) {
    return directory + QLatin1Char('/') + filename + QStringLiteral(".part");
}

QString PartialDownload::metaPath(const QString &directory, const QString &filename) {
    return partPath(directory, filename) + QStringLiteral(".json");
}

std::optional<PartialDownload> PartialDownload::read(const QString &directory, const QString &filename,
                                                     const QString &url) {
    QFile meta(metaPath(directory, filename));
    if (!QFile::exists(partPath(directory, filename)) || !meta.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonObject json = QJsonDocument::fromJson(meta.read(64 * 1024)).object();
    PartialDownload partial{json.value(QStringLiteral("url")).toString(),
                            json.value(QStringLiteral("validator")).toString()};
    if (partial.url != url || partial.validator.isEmpty()) {
        return std::nullopt;
    }
    return partial;
}

bool PartialDownload::write(const QString &directory, const QString &filename) const {
    const QJsonObject json{{QStringLiteral("url"), url}, {QStringLiteral("validator"), validator}};
    QString error;
    return SpUtil::writeFileAtomically(metaPath(directory, filename), QJsonDocument(json).toJson(), &error);
}

void PartialDownload::remove(const QString &directory, const QString &filename) {
    QFile::remove(partPath(directory, filename));
    QFile::remove(metaPath(directory, filename));
}

} // namespace stelo
