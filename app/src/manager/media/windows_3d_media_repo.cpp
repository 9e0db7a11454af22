#include "manager/media/windows_3d_media_repo.h"

#include "manager/database/database_manager.h"
#include "utils/async/compute.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"
#include "utils/media/media_reader.h"
#include "utils/struct/windows_3d_media_ext.h"
#include "utils/windows/windows_utils.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace stelo {
namespace {

const QString kThumbnailFolder = QStringLiteral("videoThumbnail");

std::optional<qint64> decimal(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

Windows3DMediaServices Windows3DMediaServices::application() {
    Windows3DMediaServices services;
    services.awaitedManagers = {&DatabaseManager::getInstance()};
    services.database = []() -> LocalDatabase & {
        return DatabaseManager::getInstance().database();
    };
    services.mediaInfoLibraryFiles = MediaInfoLibrary::defaultFileNames();
    return services;
}

Windows3DMediaRepo &Windows3DMediaRepo::getInstance() {
    static auto *instance = new Windows3DMediaRepo();
    return *instance;
}

Windows3DMediaRepo::Windows3DMediaRepo()
    : Windows3DMediaRepo(Windows3DMediaServices::application()) {}

Windows3DMediaRepo::Windows3DMediaRepo(Windows3DMediaServices services)
    : m_services(std::move(services))
    , m_mi(MediaInfoLibrary::load({})) {}

QCoro::Task<> Windows3DMediaRepo::initInternal() {
    log.d(tag(), "Windows3DMediaRepo initInternal");
    for (BaseAsyncMgr *manager : m_services.awaitedManagers) {
        co_await manager->waitForDataReady();
    }
    co_await _loadWindows3DMediaFromDB();
    WindowsUtils::createDirectoryIfNotExists(kThumbnailFolder);
    // Loading the library takes up to a few hundred milliseconds: not on the UI thread.
    const OwnerGuard guard(this);
    m_mi = co_await guarded(
        guard, _compute(&MediaInfoLibrary::load, m_services.mediaInfoLibraryFiles, sameLogAsCaller()));
    if (!m_mi->bound()) {
        log.w(tag(), QStringLiteral("MediaInfo library not loaded: ") + m_mi->loadError());
    }
}

QString Windows3DMediaRepo::thumbnailPathFor(const QString &videoPath) {
    const QByteArray digest = QCryptographicHash::hash(videoPath.toUtf8(), QCryptographicHash::Md5).toHex();
    return WindowsUtils::getOwnDataDir(kThumbnailFolder) + QLatin1Char('/') + QString::fromLatin1(digest) +
           QStringLiteral(".jpeg");
}

QCoro::Task<> Windows3DMediaRepo::_loadWindows3DMediaFromDB() {
    Windows3DMediaList loaded = co_await m_services.database().windows3DMedias().readAll();
    QStringList lines;
    for (const Windows3DMediaPtr &media : loaded) {
        lines << Windows3DMediaExt::printToString(*media);
    }
    m_mediaList = std::move(loaded);
    log.d(tag(), QStringLiteral("load all windows3DMedia ") + lines.join(QLatin1Char('\n')));
    emit mediaListChanged();
}

bool Windows3DMediaRepo::contains(const PickedFile &file, bool is3D) const {
    return std::any_of(m_mediaList.cbegin(), m_mediaList.cend(),
                       [&file, is3D](const Windows3DMediaPtr &media) {
                           return media->path == file.path && media->name == file.name && media->is3D == is3D;
                       });
}

QCoro::Task<> Windows3DMediaRepo::addLocalMedia(QList<PickedFile> files, bool is3D) {
    const auto readers = std::make_shared<MediaReaders>(m_services.mediaReader);
    for (const PickedFile &file : files) {
        if (contains(file, is3D)) {
            continue;
        }
        co_await addOne(file, is3D, readers);
    }
    co_await closeReaders(readers);
}

QCoro::Task<> Windows3DMediaRepo::closeReaders(std::shared_ptr<MediaReaders> readers) {
    // Ending a reader waits while the kernel releases it: not on the UI thread.
    const auto close = [](const std::shared_ptr<MediaReaders> &running) {
        running->close();
    };
    co_await _compute(close, std::move(readers), QStringLiteral("mediaProbe"));
}

void Windows3DMediaRepo::applyProbe(Windows3DMedia &media, const VideoProbe &probe, bool is3D) const {
    if (!probe.texts) {
        log.d(tag(), QStringLiteral("getInfo error, ") + probe.error);
        return;
    }
    const VideoProbeTexts &texts = *probe.texts;
    media.videoLength = decimal(texts.duration);
    media.videoWidth = decimal(texts.width);
    media.videoHeight = decimal(texts.height);
    media.is3D = is3D;
    media.encodeFormat = texts.format;
    if (!media.videoWidth || !media.videoHeight) {
        log.d(tag(), QStringLiteral("getInfo error, no video size in ") + media.path);
        return;
    }
    // 0 / 0 is not a number and compares false: half.
    const double ratio = static_cast<double>(*media.videoWidth) / static_cast<double>(*media.videoHeight);
    media.spliceType = ratio > 2.0 ? Win3dMediaSplice::full : Win3dMediaSplice::half;
    log.d(tag(), QStringLiteral("duration %1 width=%2 height=%3 format=%4")
                     .arg(texts.duration, texts.width, texts.height, texts.format));
}

QCoro::Task<> Windows3DMediaRepo::addOne(PickedFile file, bool is3D, std::shared_ptr<MediaReaders> readers) {
    auto media = std::make_shared<Windows3DMedia>(file.name, file.path, file.size,
                                                  QDateTime::currentMSecsSinceEpoch());
    log.d(tag(), QStringLiteral("addLocalMedia ext ") + QFileInfo(file.name).suffix());
    const QString thumbnailPath = thumbnailPathFor(file.path);
    // Both start here and run side by side.
    QCoro::Task<VideoProbe> probing = probeVideo(file.path, readers);
    QCoro::Task<bool> drawing = drawPicture(file.path, thumbnailPath, readers);
    applyProbe(*media, co_await std::move(probing), is3D);
    const bool generated = co_await std::move(drawing);
    log.d(tag(), QStringLiteral("thumbnailGenerated ") + boolText(generated));
    if (generated) {
        media->videoThumbnailPath = thumbnailPath;
        log.d(tag(), QStringLiteral("thumbnailDestPath ") + thumbnailPath);
    }

    log.d(tag(), QStringLiteral("put windows3DMedia ") + Windows3DMediaExt::printToString(*media));
    co_await m_services.database().windows3DMedias().put(media);
    co_await _loadWindows3DMediaFromDB();
}

QCoro::Task<VideoProbe> Windows3DMediaRepo::probeVideo(QString path, std::shared_ptr<MediaReaders> readers) {
    const auto probeFile = [library = m_mi, readers](const QString &path) {
        if (!library->bound()) {
            return VideoProbe{std::nullopt, library->unboundError()};
        }
        return probeVideoInReader(readers->probes, library->fileName(), path);
    };
    try {
        co_return co_await _compute(probeFile, path, QStringLiteral("mediaProbe"));
    } catch (const std::exception &error) {
        co_return VideoProbe{std::nullopt, QString::fromUtf8(error.what())};
    }
}

QCoro::Task<bool> Windows3DMediaRepo::generateVideoThumbnail(QString sourcePath, QString destinationPath) {
    const auto readers = std::make_shared<MediaReaders>(m_services.mediaReader);
    const bool generated = co_await drawPicture(std::move(sourcePath), std::move(destinationPath), readers);
    co_await closeReaders(readers);
    co_return generated;
}

QCoro::Task<bool> Windows3DMediaRepo::drawPicture(QString sourcePath, QString destinationPath,
                                                  std::shared_ptr<MediaReaders> readers) {
    VideoThumbnailRequest request;
    request.sourcePath = std::move(sourcePath);
    request.destinationPath = std::move(destinationPath);
    try {
        const QString worker = QStringLiteral("videoThumbnail");
        const auto draw = [readers](const VideoThumbnailRequest &request) {
            return writeVideoThumbnailInReader(readers->pictures, request);
        };
        const bool generated = co_await _compute(draw, request, worker);
        log.d(tag(), QStringLiteral("generateVideoThumbnail thumbnailGenerated ") + boolText(generated));
        co_return generated;
    } catch (const std::exception &error) {
        log.w(tag(), "generateVideoThumbnail error", error);
        co_return false;
    }
}

QCoro::Task<> Windows3DMediaRepo::update(Windows3DMedia media) {
    log.d(tag(), QStringLiteral("update ") + Windows3DMediaExt::printToString(media));
    auto record = std::make_shared<Windows3DMedia>(std::move(media));
    co_await m_services.database().windows3DMedias().put(record);
    co_await _loadWindows3DMediaFromDB();
}

QCoro::Task<> Windows3DMediaRepo::removeFromDB(qint64 id) {
    log.d(tag(), QStringLiteral("removeFromDB ") + QString::number(id));
    co_await m_services.database().windows3DMedias().remove(id);
    co_await _loadWindows3DMediaFromDB();
}

} // namespace stelo
