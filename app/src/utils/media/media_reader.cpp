/*
 * Handles both sides of probe and thumbnail requests. On the caller's side, bytesHeldByRegularFile
 * refuses anything but a regular file and measures the bytes that scale the reader's time limit;
 * ask sends the arguments, and the answer is parsed. On the reader's side, answer dispatches on
 * the command and argument count, opens the file through OpenedFile, and hands the libraries that
 * descriptor or its /proc name. answerMediaReaderRequest turns any thrown error into a failed run.
 * A probe answers with a compact JSON array of four strings; a thumbnail answers "written" or
 * empty output.
 */
#include "utils/media/media_reader.h"

#include "utils/file/bounded_read.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace stelo {
namespace {

// These command words are shared by both sides; kWritten is the reader's reply when a picture was
// written.
const QString kProbe = QStringLiteral("probe");
const QString kThumbnail = QStringLiteral("thumbnail");
const QByteArray kWritten = QByteArrayLiteral("written");

// For example: "/v/a.mkv is not read: <reason>".
QString refused(const QString &path, const QString &reason) {
    return path + QStringLiteral(" is not read: ") + reason;
}

// The reader's side.

// The file the libraries read: the one this process opened and checked, whatever stands at its
// path by the time they read it. Closed when the request is answered.
class OpenedFile {
public:
    // Throwing here means no object ever holds a negative fd, and the destructor does not run for
    // a failed construction.
    explicit OpenedFile(const QString &path) {
        QString error;
        m_fd = openRegularFile(path, &error);
        if (m_fd < 0) {
            throw std::runtime_error(refused(path, error).toStdString());
        }
    }
    ~OpenedFile() { ::close(m_fd); }
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;

    int fd() const { return m_fd; }
    // A name that opens this very file, for a library that takes only names.
    QString name() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd = -1;
};

// The library is loaded once per reader; a request names the file it wants.
std::shared_ptr<const MediaInfoLibrary> mediaInfoLibrary(const QString &libraryFile) {
    // Being static, the library lives across requests and is reloaded only when a request names
    // another library file.
    static QString loadedFrom;
    static std::shared_ptr<const MediaInfoLibrary> library;
    if (!library || loadedFrom != libraryFile) {
        library = MediaInfoLibrary::load({libraryFile});
        loadedFrom = libraryFile;
    }
    return library;
}

QByteArray probe(const QString &libraryFile, const QString &path) {
    // The file is opened first, so a refused path never loads the library.
    const OpenedFile file(path);
    const auto library = mediaInfoLibrary(libraryFile);
    const VideoProbe probe = library->probe(file.fd());
    if (!probe.texts) {
        // For an unbound library, the load reasons are reported in place of the probe's own error.
        throw std::runtime_error((library->bound() ? probe.error : library->loadError()).toStdString());
    }
    const VideoProbeTexts &texts = *probe.texts;
    // probeVideoInReader accepts exactly four elements.
    return QJsonDocument(QJsonArray{texts.duration, texts.width, texts.height, texts.format})
        .toJson(QJsonDocument::Compact);
}

QByteArray thumbnail(const QStringList &arguments) {
    // The indices follow the order writeVideoThumbnailInReader builds: command, source,
    // destination, width, height, format, quality. toInt gives 0 for text that is not a number.
    const OpenedFile file(arguments.at(1));
    VideoThumbnailRequest request;
    // The /proc name makes the thumbnailer read the file already opened and checked.
    request.sourcePath = file.name();
    request.destinationPath = arguments.at(2);
    request.width = arguments.at(3).toInt();
    request.height = arguments.at(4).toInt();
    request.format = arguments.at(5);
    request.quality = arguments.at(6).toInt();
    return writeVideoThumbnail(request) ? kWritten : QByteArray();
}

QByteArray answer(const QStringList &arguments) {
    // The count is checked before at(), so every index used is in range.
    if (arguments.size() == 3 && arguments.first() == kProbe) {
        return probe(arguments.at(1), arguments.at(2));
    }
    if (arguments.size() == 7 && arguments.first() == kThumbnail) {
        return thumbnail(arguments);
    }
    // This is thrown to answerMediaReaderRequest, which returns it as a failed run.
    throw std::runtime_error("usage: probe <library> <video> | thumbnail <video> <picture> <width> <height> "
                             "<format> <quality>");
}

} // namespace

MediaReaders::MediaReaders(const MediaReader &reader)
    : probes(reader.programPath(), reader.probeLimits)
    , pictures(reader.programPath(), reader.thumbnailLimits) {}

void MediaReaders::close() {
    probes.close();
    pictures.close();
}

// errno is saved before close, which may change it.
std::optional<qint64> bytesHeldByRegularFile(const QString &path, QString &error) {
    const int fd = openRegularFile(path, &error);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    const int failure = ::fstat(fd, &status) == 0 ? 0 : errno;
    ::close(fd);
    if (failure != 0) {
        error = qt_error_string(failure);
        return std::nullopt;
    }
    // st_blocks counts 512-byte units. A 10 MiB sparse file with 2048 blocks gives 1 MiB; a
    // 100-byte file in 8 blocks gives 100.
    return std::min<qint64>(status.st_size, qint64{status.st_blocks} * 512);
}

VideoProbe probeVideoInReader(MediaReaderProcess &reader, const QString &libraryFile, const QString &path) {
    QString error;
    // The same check runs again in the reader through OpenedFile.
    const std::optional<qint64> held = bytesHeldByRegularFile(path, error);
    if (!held) {
        return {std::nullopt, refused(path, error)};
    }
    // The held bytes set the time limit through timeMsFor.
    const MediaReaderRun run = reader.ask({kProbe, libraryFile, path}, *held);
    const QJsonArray texts = QJsonDocument::fromJson(run.output).array();
    // Output that is not a JSON array parses as an empty array, so the size check also catches it.
    if (!run.succeeded || texts.size() != 4) {
        return {std::nullopt, QStringLiteral("MediaInfo could not read %1: %2").arg(path, run.error)};
    }
    return {VideoProbeTexts{texts.at(0).toString(), texts.at(1).toString(), texts.at(2).toString(),
                            texts.at(3).toString()},
            {}};
}

bool writeVideoThumbnailInReader(MediaReaderProcess &reader, const VideoThumbnailRequest &request) {
    QString error;
    const std::optional<qint64> held = bytesHeldByRegularFile(request.sourcePath, error);
    if (!held) {
        // This throws rather than returning false; false is kept for a reader that answered
        // without writing.
        throw std::runtime_error(refused(request.sourcePath, error).toStdString());
    }
    const QStringList arguments{kThumbnail,
                                request.sourcePath,
                                request.destinationPath,
                                QString::number(request.width),
                                QString::number(request.height),
                                request.format,
                                QString::number(request.quality)};
    const MediaReaderRun run = reader.ask(arguments, *held);
    if (!run.succeeded) {
        // A reader stopped half way leaves its part behind.
        QFile::remove(videoThumbnailPartPath(request.destinationPath));
        throw std::runtime_error(
            QStringLiteral("no picture of %1: %2").arg(request.sourcePath, run.error).toStdString());
    }
    // Only the exact reply "written" counts as a picture written.
    return run.output == kWritten;
}

MediaReaderRun answerMediaReaderRequest(const QStringList &arguments) {
    try {
        // Errors from OpenedFile, either library call and a wrong usage all end up in the catch.
        return {true, answer(arguments), {}};
    } catch (const std::exception &error) {
        return {false, {}, QString::fromUtf8(error.what())};
    }
}

} // namespace stelo
