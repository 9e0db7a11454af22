#include "ui/page/video/video_body_page_state.h"

#include "manager/report/report_manager.h"
#include "ui/page/video/video_page_log_tag.h"
#include "ui/widget/video/windows_video_body_state.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QDateTime>
#include <QStringList>

namespace stelo {
namespace {

constexpr qint64 kAvcMaxWidth = 4095;
constexpr qint64 kAvcMaxHeight = 2159;

QString extrasText(const QVariantMap &extras) {
    QStringList parts;
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        parts << it.key() + QStringLiteral(": ") + it.value().toString();
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

VideoBodyPageState::VideoBodyPageState(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch() * 1000; })
    , m_reportSink([](const VideoPlayCompleteEvent &event) {
        runDetached(
            ReportManager::getInstance().reportEvent(VideoPlayCompleteEvent::eventName(), event.toMap()),
            kVideoPageTag);
    }) {}

VideoBodyPageState::~VideoBodyPageState() {
    end();
}

void VideoBodyPageState::setPlayList(const QVariantList &playList) {
    if (m_started || playList == m_playList) {
        return;
    }
    m_playList = playList;
    emit playListChanged();
}

void VideoBodyPageState::setStartIndex(int index) {
    if (m_started || index == m_startIndex) {
        return;
    }
    m_startIndex = index;
    emit startIndexChanged();
}

void VideoBodyPageState::setPlayer(Player *player) {
    if (m_started || player == m_player) {
        return;
    }
    m_player = player;
    emit playerChanged();
}

bool VideoBodyPageState::hasPage() const {
    return m_currentIndex < m_playList.size();
}

QVariantMap VideoBodyPageState::currentMedia() const {
    if (m_currentIndex < 0 || m_currentIndex >= m_playList.size()) {
        return {};
    }
    return m_playList.at(m_currentIndex).toMap();
}

std::optional<Windows3DMedia> VideoBodyPageState::mediaAt(int index) const {
    if (index < 0 || index >= m_playList.size()) {
        return std::nullopt;
    }
    return WindowsVideoBodyState::mediaFromMap(m_playList.at(index).toMap());
}

Playlist VideoBodyPageState::playlistOf(const QVariantList &playList, int index) {
    Playlist playlist;
    playlist.index = index;
    for (const QVariant &item : playList) {
        const Windows3DMedia media = WindowsVideoBodyState::mediaFromMap(item.toMap());
        playlist.medias.append(
            {media.path,
             {{QStringLiteral("title"), media.name}, {QStringLiteral("is3D"), media.is3D == true}}});
    }
    return playlist;
}

void VideoBodyPageState::componentComplete() {
    start();
}

void VideoBodyPageState::showIndex(int index) {
    m_currentIndex = index;
    emit currentIndexChanged();
    if (!hasPage()) {
        log.e(kVideoPageTag,
              QStringLiteral("video list size=%1, index=%2").arg(m_playList.size()).arg(index));
    } else if (index < 0) {
        log.w(kVideoPageTag, QStringLiteral("_buildVideo empty"));
    }
}

void VideoBodyPageState::start() {
    m_started = true;
    showIndex(m_startIndex);
    if (m_player == nullptr) {
        log.w(kVideoPageTag, QStringLiteral("no player to open the list in"));
        return;
    }
    runDetached(m_player->setPlaylistMode(PlaylistMode::loop), kVideoPageTag);
    runDetached(m_player->open(playlistOf(m_playList, m_currentIndex)), kVideoPageTag);
    m_subscription =
        connect(m_player, &Player::playlistChanged, this, &VideoBodyPageState::setCurrentMediaIndex);
}

void VideoBodyPageState::end() {
    if (!m_started) {
        return;
    }
    m_started = false;
    if (m_player != nullptr) {
        runDetached(m_player->stop(), kVideoPageTag);
    }
    disconnect(m_subscription);
    reportLastPlay();
    m_lastPlay.reset();
}

void VideoBodyPageState::setCurrentMediaIndex(const Playlist &playlist) {
    const int index = playlist.index;
    const std::optional<Windows3DMedia> media = mediaAt(index);
    const QVariantMap extras =
        index >= 0 && index < playlist.medias.size() ? playlist.medias.at(index).extras : QVariantMap();
    log.d(kVideoPageTag,
          QStringLiteral("setCurrentMediaIndex index=%1, media = %2").arg(index).arg(extrasText(extras)));
    // No video (an empty list, or no item after a stop) leaves the page as it is.
    if (media && index != m_currentIndex) {
        showIndex(index);
    }
    _checkIfEnableHardwareDecode(media);
    reportLastPlay();
    if (media) {
        m_lastPlay = LastPlayMedia{media->is3D == true, nowMs()};
    } else {
        m_lastPlay.reset();
    }
}

QString VideoBodyPageState::hardwareDecoding(const std::optional<Windows3DMedia> &media) {
    if (media && media->encodeFormat == QStringLiteral("AVC") &&
        (media->videoWidth.value_or(0) > kAvcMaxWidth || media->videoHeight.value_or(0) > kAvcMaxHeight)) {
        return QStringLiteral("no");
    }
    return QStringLiteral("auto");
}

void VideoBodyPageState::_checkIfEnableHardwareDecode(const std::optional<Windows3DMedia> &media) {
    if (m_player == nullptr || m_player->mpv() == nullptr) {
        return;
    }
    const QStringList command{QStringLiteral("set"), QStringLiteral("hwdec"), hardwareDecoding(media)};
    runDetached(m_player->command(command), kVideoPageTag);
}

void VideoBodyPageState::reportLastPlay() {
    if (!m_lastPlay) {
        return;
    }
    VideoPlayCompleteEvent event;
    event.videoContentType = m_lastPlay->is3D ? QStringLiteral("3D") : QStringLiteral("2D");
    event.playDuration = (nowMs() - m_lastPlay->startMs) / 1000;
    m_reportSink(event);
}

qint64 VideoBodyPageState::nowMs() const {
    return m_clock() / 1000;
}

} // namespace stelo
