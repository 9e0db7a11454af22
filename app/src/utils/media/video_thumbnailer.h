#pragma once

// Draws a picture of a video into an image file through libffmpegthumbnailer, which the first
// picture loads. Blocking: run it on a worker.

#include <QString>

namespace stelo {

struct VideoThumbnailRequest {
    QString sourcePath;
    QString destinationPath;
    // The picture fits inside width × height, keeping the video's aspect ratio.
    int width = 300;
    int height = 300;
    // "jpeg" or "png".
    QString format = QStringLiteral("jpeg");
    // 0 to 100.
    int quality = 90;
};

// True when the picture was written. Throws std::exception with the generator's reason when the
// generator cannot be loaded, the video cannot be read or the picture cannot be written; the
// destination's folder is made first.
bool writeVideoThumbnail(const VideoThumbnailRequest &request);

// Where the picture is written before it is whole.
QString videoThumbnailPartPath(const QString &destinationPath);

} // namespace stelo
