#include "utils/media/media_reader.h"

#include "utils/file/bounded_read.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace stelo {
namespace {

const QString kProbe = QStringLiteral("probe");
const QString kThumbnail = QStringLiteral("thumbnail");
const QByteArray kWritten = QByteArrayLiteral("written");

// The size of the regular file at the path; nothing, with the reason, for any other kind.
std::optional<qint64> regularFileSize(const QString &path, QString &error) {
    const int fd = openRegularFile(path, &error);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    return known ? std::optional<qint64>(status.st_size) : std::nullopt;
}

QString refused(const QString &path, const QString &reason) {
    return path + QStringLiteral(" is not read: ") + reason;
}

// The reader's side.

// The file the libraries read: the one this process opened and checked, whatever stands at its
// path by the time they open it. Its descriptor stays open until the process ends.
QString openedFile(const QString &path) {
    QString error;
    const int fd = openRegularFile(path, &error);
    if (fd < 0) {
        throw std::runtime_error(refused(path, error).toStdString());
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

QByteArray probe(const QString &libraryFile, const QString &path) {
    const QString file = openedFile(path);
    const auto library = MediaInfoLibrary::load({libraryFile});
    const VideoProbe probe = library->probe(file);
    if (!probe.texts) {
        throw std::runtime_error((library->bound() ? probe.error : library->loadError()).toStdString());
    }
    const VideoProbeTexts &texts = *probe.texts;
    return QJsonDocument(QJsonArray{texts.duration, texts.width, texts.height, texts.format})
        .toJson(QJsonDocument::Compact);
}

QByteArray thumbnail(const QStringList &arguments) {
    VideoThumbnailRequest request;
    request.sourcePath = openedFile(arguments.at(1));
    request.destinationPath = arguments.at(2);
    request.width = arguments.at(3).toInt();
    request.height = arguments.at(4).toInt();
    request.format = arguments.at(5);
    request.quality = arguments.at(6).toInt();
    return writeVideoThumbnail(request) ? kWritten : QByteArray();
}

QByteArray answer(const QStringList &arguments) {
    if (arguments.size() == 3 && arguments.first() == kProbe) {
        return probe(arguments.at(1), arguments.at(2));
    }
    if (arguments.size() == 7 && arguments.first() == kThumbnail) {
        return thumbnail(arguments);
    }
    throw std::runtime_error("usage: probe <library> <video> | thumbnail <video> <picture> <width> <height> "
                             "<format> <quality>");
}

} // namespace

VideoProbe probeVideoInReader(const MediaReader &reader, const QString &libraryFile, const QString &path) {
    QString error;
    const std::optional<qint64> size = regularFileSize(path, error);
    if (!size) {
        return {std::nullopt, refused(path, error)};
    }
    const MediaReaderRun run = runMediaReader(reader, {kProbe, libraryFile, path}, reader.probeLimits, *size);
    const QJsonArray texts = QJsonDocument::fromJson(run.output).array();
    if (!run.succeeded || texts.size() != 4) {
        return {std::nullopt, QStringLiteral("MediaInfo could not read %1: %2").arg(path, run.error)};
    }
    return {VideoProbeTexts{texts.at(0).toString(), texts.at(1).toString(), texts.at(2).toString(),
                            texts.at(3).toString()},
            {}};
}

bool writeVideoThumbnailInReader(const MediaReader &reader, const VideoThumbnailRequest &request) {
    QString error;
    const std::optional<qint64> size = regularFileSize(request.sourcePath, error);
    if (!size) {
        throw std::runtime_error(refused(request.sourcePath, error).toStdString());
    }
    const QStringList arguments{kThumbnail,
                                request.sourcePath,
                                request.destinationPath,
                                QString::number(request.width),
                                QString::number(request.height),
                                request.format,
                                QString::number(request.quality)};
    const MediaReaderRun run = runMediaReader(reader, arguments, reader.thumbnailLimits, *size);
    if (!run.succeeded) {
        // A reader stopped half way leaves its part behind.
        QFile::remove(videoThumbnailPartPath(request.destinationPath));
        throw std::runtime_error(
            QStringLiteral("no picture of %1: %2").arg(request.sourcePath, run.error).toStdString());
    }
    return run.output == kWritten;
}

int runMediaReaderCommand(const QStringList &arguments) {
    int code = 0;
    QByteArray output;
    try {
        output = answer(arguments);
    } catch (const std::exception &error) {
        output = error.what();
        code = 1;
    }
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    std::fflush(stdout);
    return code;
}

} // namespace stelo
