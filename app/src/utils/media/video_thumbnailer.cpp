#include "utils/media/video_thumbnailer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libffmpegthumbnailer/videothumbnailer.h>

#include <stdexcept>

namespace stelo {

bool writeVideoThumbnail(const VideoThumbnailRequest &request) {
    const ThumbnailerImageType type =
        request.format == QStringLiteral("png") ? ThumbnailerImageType::Png : ThumbnailerImageType::Jpeg;
    if (!QDir().mkpath(QFileInfo(request.destinationPath).absolutePath())) {
        throw std::runtime_error("cannot make the folder of " + request.destinationPath.toStdString());
    }
    // The generator leaves a cut file behind when it fails: it writes beside the picture, which
    // is replaced only by a whole one.
    const QString part = request.destinationPath + QStringLiteral(".part");
    ffmpegthumbnailer::VideoThumbnailer thumbnailer;
    thumbnailer.setThumbnailSize(request.width, request.height);
    thumbnailer.setMaintainAspectRatio(true);
    // The generator's scale runs from 0 to 10.
    thumbnailer.setImageQuality(qBound(0, request.quality / 10, 10));
    try {
        thumbnailer.generateThumbnail(QFile::encodeName(request.sourcePath).toStdString(), type,
                                      QFile::encodeName(part).toStdString());
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    if (QFileInfo(part).size() == 0) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(request.destinationPath);
    return QFile::rename(part, request.destinationPath);
}

} // namespace stelo
