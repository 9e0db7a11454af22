#include "ui/page/video/video_page_view_model.h"

#include "ui/page/video/video_page_log_tag.h"
#include "utils/async/compute.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/struct/windows_3d_media_ext.h"
#include "utils/text/pinyin.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace stelo {
namespace {

const QString kVideoPageViewModelTag = QStringLiteral("Windows3DMediaViewModel");

QString resultText(const std::optional<FilePickerResult> &result) {
    if (!result) {
        return QStringLiteral("null");
    }
    QStringList files;
    for (const PickedFile &file : result->files) {
        files << QStringLiteral("%1 %2 %3").arg(file.name, file.path, QString::number(file.size));
    }
    return files.join(QStringLiteral(", "));
}

// The path as a URI component, as the page's log lines show it.
QString encodedForLog(const QString &path) {
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "!~*'()"));
}

QList<bool> existing(const QStringList &paths) {
    QList<bool> exists;
    for (const QString &path : paths) {
        exists << QFileInfo(path).isFile();
    }
    return exists;
}

} // namespace

VideoPageServices VideoPageServices::application() {
    VideoPageServices services;
    services.store = &Windows3DMediaRepo::getInstance();
    services.pickFiles = &FilePicker::pickFiles;
    services.startTimer = [](std::chrono::milliseconds delay, std::function<void()> callback) {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(callback));
    };
    return services;
}

VideoPageViewModel::VideoPageViewModel(QObject *parent)
    : VideoPageViewModel(VideoPageServices::application(), parent) {}

VideoPageViewModel::VideoPageViewModel(VideoPageServices services, QObject *parent)
    : BaseViewModel(parent)
    , m_services(std::move(services)) {}

void VideoPageViewModel::init() {
    loadWindows3DMedias();
    m_listener = connect(m_services.store, &Windows3DMediaRepo::mediaListChanged, this,
                         &VideoPageViewModel::loadWindows3DMedias);
}

void VideoPageViewModel::onDispose() {
    disconnect(m_listener);
}

void VideoPageViewModel::notify() {
    ++m_revision;
    emit changed();
}

const QList<Windows3DMedia> &VideoPageViewModel::shownList() const {
    return m_searchText.isEmpty() ? m_medias : m_searchResult;
}

QList<Windows3DMedia> VideoPageViewModel::matching(const QString &text) const {
    const QString query = PinyinSearch::normalizeQuery(text);
    QList<Windows3DMedia> found;
    for (const Windows3DMedia &media : m_medias) {
        if (PinyinSearch::matches(PinyinSearch::keyOf(media.name), query)) {
            found << media;
        }
    }
    return found;
}

void VideoPageViewModel::loadWindows3DMedias() {
    m_medias.clear();
    for (const Windows3DMediaPtr &media : m_services.store->mediaList()) {
        m_medias << *media;
    }
    if (!m_searchText.isEmpty()) {
        m_searchResult = matching(m_searchText);
    }
    changeState(shownList().isEmpty() ? PageState::empty : PageState::normal);
    notify();
}

void VideoPageViewModel::filter(const QString &text) {
    m_searchText = text;
    m_searchResult = text.isEmpty() ? m_medias : matching(text);
    notify();
}

QList<Windows3DMedia> VideoPageViewModel::getVideo(VideoPageTab::Value tab) const {
    QList<Windows3DMedia> videos;
    for (const Windows3DMedia &media : shownList()) {
        const bool inTab = tab == VideoPageTab::all || (tab == VideoPageTab::video3D && media.is3D == true) ||
                           (tab == VideoPageTab::video2D && media.is3D == false) ||
                           (tab == VideoPageTab::videoUndefined && !media.is3D);
        if (inTab) {
            videos << media;
        }
    }
    Windows3DMediaSort::sort(videos, m_videoSort);
    return videos;
}

QVariantList VideoPageViewModel::videos(int tab) const {
    QVariantList maps;
    for (const Windows3DMedia &media : getVideo(static_cast<VideoPageTab::Value>(tab))) {
        maps << Windows3DMediaExt::toVariantMap(media);
    }
    return maps;
}

void VideoPageViewModel::setSelectTab(VideoPageTab::Value tab) {
    m_selectTab = tab;
    m_collapsedTabs.clear();
    notify();
}

void VideoPageViewModel::setVideoSort(VideoSort::Value sort) {
    m_videoSort = sort;
    notify();
}

void VideoPageViewModel::expandOrCollapseTab(int tab) {
    const auto value = static_cast<VideoPageTab::Value>(tab);
    if (!m_collapsedTabs.remove(value)) {
        m_collapsedTabs.insert(value);
    }
    notify();
}

QVariantList VideoPageViewModel::collapsedTabValues() const {
    QVariantList values;
    for (VideoPageTab::Value tab : m_collapsedTabs) {
        values << static_cast<int>(tab);
    }
    return values;
}

QCoro::Task<std::optional<FilePickerResult>> VideoPageViewModel::selectLocalFile() {
    log.d(kVideoPageViewModelTag,
          QStringLiteral("selectLocalFiles picking=") + (m_picking ? "true" : "false"));
    if (m_picking) {
        co_return std::nullopt;
    }
    m_picking = true;
    // From the start of the pick: a picker left open longer no longer blocks a second one.
    m_services.startTimer(kPickGuard, [self = QPointer(this)] {
        if (self) {
            self->m_picking = false;
        }
    });
    FilePickRequest request;
    request.allowedExtensions = videoSuffix + imageSuffix;
    const std::optional<FilePickerResult> result = co_await m_services.pickFiles(request);
    log.d(kVideoPageViewModelTag, QStringLiteral("pickFiles result ") + resultText(result));
    co_return result;
}

bool VideoPageViewModel::checkVideoAlreadyExist(const FilePickerResult &result) const {
    if (result.files.isEmpty()) {
        return false;
    }
    const QString &path = result.files.first().path;
    const Windows3DMediaList &stored = m_services.store->mediaList();
    return std::any_of(stored.cbegin(), stored.cend(),
                       [&path](const Windows3DMediaPtr &media) { return media->path == path; });
}

QCoro::Task<> VideoPageViewModel::addLocalVideo(FilePickerResult result, bool is3D) {
    if (result.files.isEmpty()) {
        co_return;
    }
    co_await m_services.store->addLocalMedia(result.files, is3D);
}

QCoro::Task<> VideoPageViewModel::removeFromAlbum(Windows3DMedia media) {
    log.d(kVideoPageViewModelTag,
          QStringLiteral("removeFromAlbum ") + Windows3DMediaExt::printToString(media));
    co_await m_services.store->removeFromDB(media.id);
}

std::optional<Windows3DMedia> VideoPageViewModel::mediaWithId(qint64 id) const {
    for (const Windows3DMedia &media : m_medias) {
        if (media.id == id) {
            return media;
        }
    }
    return std::nullopt;
}

QCoro::QmlTask VideoPageViewModel::pickVideo() {
    return pickVideoTask();
}

QCoro::Task<QString> VideoPageViewModel::pickVideoTask() {
    QPointer<VideoPageViewModel> self(this);
    const std::optional<FilePickerResult> result = co_await selectLocalFile();
    if (!self || !result) {
        co_return QStringLiteral("none");
    }
    if (checkVideoAlreadyExist(*result)) {
        co_return QStringLiteral("exists");
    }
    m_pendingPick = result;
    co_return QStringLiteral("picked");
}

void VideoPageViewModel::addPicked(bool is3D) {
    if (!m_pendingPick) {
        return;
    }
    runDetached(addLocalVideo(*m_pendingPick, is3D), kVideoPageViewModelTag);
    m_pendingPick.reset();
}

void VideoPageViewModel::dropPicked() {
    m_pendingPick.reset();
}

QCoro::QmlTask VideoPageViewModel::openMedia(int tab, qint64 id) {
    return openVideo(static_cast<VideoPageTab::Value>(tab), id);
}

QCoro::Task<QVariantMap> VideoPageViewModel::openVideo(VideoPageTab::Value tab, qint64 id) const {
    const QList<Windows3DMedia> section = getVideo(tab);
    const auto clicked = std::find_if(section.cbegin(), section.cend(),
                                      [id](const Windows3DMedia &media) { return media.id == id; });
    if (clicked == section.cend()) {
        co_return QVariantMap{{QStringLiteral("action"), QStringLiteral("none")}};
    }
    const Windows3DMedia media = *clicked;
    QStringList paths;
    for (const Windows3DMedia &video : section) {
        paths << video.path;
    }
    // The files are looked at on a worker: a section may hold many on slow disks.
    const QString worker = QStringLiteral("videoFiles");
    const QList<bool> exists = co_await _compute(&existing, paths, worker);
    const qsizetype position = clicked - section.cbegin();
    if (!exists.at(position)) {
        log.w(kVideoPageTag,
              QStringLiteral("file ") + encodedForLog(media.path) + QStringLiteral(" has be delete."));
        co_return QVariantMap{{QStringLiteral("action"), QStringLiteral("missing")}};
    }
    if (!media.is3D) {
        log.w(kVideoPageTag,
              QStringLiteral("file ") + encodedForLog(media.path) + QStringLiteral(" 3d flag null."));
        co_return QVariantMap{{QStringLiteral("action"), QStringLiteral("undefined")}};
    }
    QVariantList playList;
    int index = 0;
    for (qsizetype at = 0; at < section.size(); ++at) {
        if (!exists.at(at)) {
            continue;
        }
        if (at == position) {
            index = static_cast<int>(playList.size());
        }
        playList << Windows3DMediaExt::toVariantMap(section.at(at));
    }
    log.d(kVideoPageTag,
          QStringLiteral("open video %1 list size=%2 index=%3")
              .arg(encodedForLog(media.path), QString::number(playList.size()), QString::number(index)));
    co_return QVariantMap{{QStringLiteral("action"), QStringLiteral("play")},
                          {QStringLiteral("index"), index},
                          {QStringLiteral("playList"), playList}};
}

void VideoPageViewModel::toggleFormat(qint64 id) {
    std::optional<Windows3DMedia> media = mediaWithId(id);
    if (!media) {
        return;
    }
    media->is3D = media->is3D != true;
    runDetached(m_services.store->update(*media), kVideoPageViewModelTag);
}

void VideoPageViewModel::removeMedia(qint64 id) {
    if (const std::optional<Windows3DMedia> media = mediaWithId(id)) {
        runDetached(removeFromAlbum(*media), kVideoPageViewModelTag);
    }
}

QCoro::QmlTask VideoPageViewModel::removeMissingMedia(qint64 id) {
    return m_services.store->removeFromDB(id);
}

} // namespace stelo
