#pragma once

// The player page's state: it opens the page's videos as a looping playlist in the player,
// follows the item that plays, turns hardware decoding off for the videos the decoder cannot take
// on the graphics card, and reports how long each video was watched.

#include "manager/report/report_events.h"
#include "utils/media/player.h"
#include "utils/struct/windows_3d_media.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace stelo {

// The video that plays now and when it started.
struct LastPlayMedia {
    bool is3D = false;
    // Milliseconds since the epoch.
    qint64 startMs = 0;
};

class VideoBodyPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The videos as maps with the library's field names (name, path, is3D, encodeFormat,
    // videoWidth, videoHeight, ...).
    Q_PROPERTY(QVariantList playList READ playList WRITE setPlayList NOTIFY playListChanged)
    Q_PROPERTY(int startIndex READ startIndex WRITE setStartIndex NOTIFY startIndexChanged)
    Q_PROPERTY(stelo::Player *player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    // The current index lies inside the list.
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY currentIndexChanged)
    // The current video, empty when there is none.
    Q_PROPERTY(QVariantMap currentMedia READ currentMedia NOTIFY currentIndexChanged)

public:
    // Microseconds since the epoch.
    using Clock = std::function<qint64()>;
    using ReportSink = std::function<void(const VideoPlayCompleteEvent &)>;

    explicit VideoBodyPageState(QObject *parent = nullptr);
    ~VideoBodyPageState() override;

    QVariantList playList() const { return m_playList; }
    void setPlayList(const QVariantList &playList);
    int startIndex() const { return m_startIndex; }
    void setStartIndex(int index);
    Player *player() const { return m_player; }
    void setPlayer(Player *player);
    int currentIndex() const { return m_currentIndex; }
    bool hasPage() const;
    QVariantMap currentMedia() const;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setReportSink(ReportSink sink) { m_reportSink = std::move(sink); }

    void classBegin() override {}
    void componentComplete() override;

    void setCurrentMediaIndex(const Playlist &playlist);

    // What libmpv's "hwdec" is set to for a video: "no" for AVC of 4096 wide or 2160 high and
    // more, which the graphics card's decoder does not take, "auto" otherwise and for no video.
    static QString hardwareDecoding(const std::optional<Windows3DMedia> &media);
    // The player's items: the video's path with its name and 3D flag as extras.
    static Playlist playlistOf(const QVariantList &playList, int index);

signals:
    void playListChanged();
    void startIndexChanged();
    void playerChanged();
    void currentIndexChanged();

private:
    void start();
    void end();
    void showIndex(int index);
    std::optional<Windows3DMedia> mediaAt(int index) const;
    void _checkIfEnableHardwareDecode(const std::optional<Windows3DMedia> &media);
    void reportLastPlay();
    qint64 nowMs() const;

    QVariantList m_playList;
    int m_startIndex = 0;
    QPointer<Player> m_player;
    int m_currentIndex = -1;
    bool m_started = false;
    QMetaObject::Connection m_subscription;
    std::optional<LastPlayMedia> m_lastPlay;
    Clock m_clock;
    ReportSink m_reportSink;
};

} // namespace stelo
