#include "utils/media/video_thumbnailer.h"

#include "media/thumbnailer_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <stdexcept>
#include <string>

namespace stelo {
namespace {

// The generator reports why it failed only through its log callback, which carries no context:
// each worker thread collects its own generator's last error.
thread_local std::string t_generatorError;

void collectError(ThumbnailerLogLevel level, const char *message) {
    if (level == ThumbnailerLogLevelError && message != nullptr) {
        t_generatorError = message;
    }
}

const media::ThumbnailerFunctions &generatorLibrary() {
    media::ThumbnailerLibrary &library = media::ThumbnailerLibrary::process();
    const media::ThumbnailerFunctions *functions = library.functions();
    if (functions == nullptr) {
        throw std::runtime_error("the thumbnail generator cannot be loaded: " + library.error());
    }
    return *functions;
}

} // namespace

QString videoThumbnailPartPath(const QString &destinationPath) {
    return destinationPath + QStringLiteral(".part");
}

bool writeVideoThumbnail(const VideoThumbnailRequest &request) {
    const media::ThumbnailerFunctions &generator = generatorLibrary();
    if (!QDir().mkpath(QFileInfo(request.destinationPath).absolutePath())) {
        throw std::runtime_error("cannot make the folder of " + request.destinationPath.toStdString());
    }
    const std::unique_ptr<video_thumbnailer, decltype(generator.video_thumbnailer_destroy)> thumbnailer(
        generator.video_thumbnailer_create(), generator.video_thumbnailer_destroy);
    if (!thumbnailer) {
        throw std::runtime_error("the thumbnail generator could not start");
    }
    generator.video_thumbnailer_set_size(thumbnailer.get(), request.width, request.height);
    thumbnailer->maintain_aspect_ratio = 1;
    // The generator's scale runs from 0 to 10.
    thumbnailer->thumbnail_image_quality = qBound(0, request.quality / 10, 10);
    thumbnailer->thumbnail_image_type = request.format == QStringLiteral("png") ? Png : Jpeg;
    generator.video_thumbnailer_set_log_callback(thumbnailer.get(), &collectError);
    // The generator leaves a cut file behind when it fails: it writes beside the picture, which
    // is replaced only by a whole one.
    const QString part = videoThumbnailPartPath(request.destinationPath);
    t_generatorError.clear();
    if (generator.video_thumbnailer_generate_thumbnail_to_file(
            thumbnailer.get(), QFile::encodeName(request.sourcePath).constData(),
            QFile::encodeName(part).constData()) != 0) {
        QFile::remove(part);
        throw std::runtime_error(t_generatorError.empty()
                                     ? "the thumbnail generator failed on " + request.sourcePath.toStdString()
                                     : t_generatorError);
    }
    if (QFileInfo(part).size() == 0) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(request.destinationPath);
    return QFile::rename(part, request.destinationPath);
}

} // namespace stelo
