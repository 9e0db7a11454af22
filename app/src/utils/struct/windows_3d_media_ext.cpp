#include "utils/struct/windows_3d_media_ext.h"

namespace stelo {
namespace {

const QString kNull = QStringLiteral("null");

QString textOf(const std::optional<QString> &value) {
    return value ? *value : kNull;
}

QString textOf(const std::optional<qint64> &value) {
    return value ? QString::number(*value) : kNull;
}

QString textOf(const std::optional<bool> &value) {
    if (!value) {
        return kNull;
    }
    return *value ? QStringLiteral("true") : QStringLiteral("false");
}

template <typename T> void putOptional(QVariantMap &map, const QString &key, const std::optional<T> &value) {
    if (value) {
        map.insert(key, QVariant::fromValue(*value));
    }
}

} // namespace

QString Windows3DMediaExt::printToString(const Windows3DMedia &media) {
    return QStringLiteral("id:%1 path:%2 videoThumbnailPath:%3 is3D:%4, videoSize=%5x%6")
        .arg(QString::number(media.id), media.path, textOf(media.videoThumbnailPath), textOf(media.is3D),
             textOf(media.videoWidth), textOf(media.videoHeight));
}

QVariantMap Windows3DMediaExt::toVariantMap(const Windows3DMedia &media) {
    QVariantMap map{
        {QStringLiteral("id"), media.id},
        {QStringLiteral("name"), media.name},
        {QStringLiteral("path"), media.path},
        {QStringLiteral("fileSize"), media.fileSize},
        {QStringLiteral("addTimestamp"), media.addTimestamp},
    };
    putOptional(map, QStringLiteral("is3D"), media.is3D);
    putOptional(map, QStringLiteral("videoLength"), media.videoLength);
    putOptional(map, QStringLiteral("videoThumbnailPath"), media.videoThumbnailPath);
    putOptional(map, QStringLiteral("videoWidth"), media.videoWidth);
    putOptional(map, QStringLiteral("videoHeight"), media.videoHeight);
    putOptional(map, QStringLiteral("encodeFormat"), media.encodeFormat);
    if (media.spliceType) {
        map.insert(QStringLiteral("spliceType"), *media.spliceType == Win3dMediaSplice::full
                                                     ? QStringLiteral("full")
                                                     : QStringLiteral("half"));
    }
    return map;
}

} // namespace stelo
