#pragma once

// The video player over libmpv's client API. libmpv runs its own threads; its events are drained
// on the UI thread, where every signal of this object is emitted. Commands are sent without
// waiting for libmpv (their failures arrive as log lines). libmpv may run such calls in any order,
// so each step of opening a playlist is sent once libmpv replied to the step before; the UI
// thread never waits for a reply. While a video output is being made for
// the player, opening media and changing the loop mode wait until that has ended, so playback does
// not start before the picture has somewhere to go.

#include "utils/async/suspended_waiters.h"
#include "utils/media/media.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

struct mpv_handle;
struct mpv_event_property;

namespace stelo {
namespace media {
struct MpvFunctions;
}

struct PlayerConfiguration {
    QString vo = QStringLiteral("null"); // no picture until a video output is made
    QString ao;                          // empty: libmpv's choice
    QString logLevel = QStringLiteral("error");
};

// A started libmpv core for a player, with the codec names of its "decoder-list".
struct PlayerCore {
    mpv_handle *mpv = nullptr;
    QStringList decoders;
};

// Loads libmpv, starts a core with the configuration and reads what it can decode. The first call
// in a process loads libmpv and a few hundred libraries with it: call it on a worker. Throws
// std::runtime_error when libmpv cannot be loaded or cannot start a core.
PlayerCore startPlayerCore(const PlayerConfiguration &configuration);

class Player : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 handle READ handle CONSTANT)
    Q_PROPERTY(int index READ index NOTIFY playlistChanged)
    Q_PROPERTY(int count READ count NOTIFY playlistChanged)
    Q_PROPERTY(QVariantMap currentExtras READ currentExtras NOTIFY playlistChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 bufferedPosition READ bufferedPosition NOTIFY bufferedPositionChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    // The text of the subtitle on screen now, empty between subtitles; the view draws it.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)

public:
    // Starts its core on the calling thread. Throws std::runtime_error when libmpv cannot be loaded
    // or cannot make a player.
    explicit Player(const PlayerConfiguration &configuration = {}, QObject *parent = nullptr);
    // Takes over a started core.
    explicit Player(PlayerCore core, QObject *parent = nullptr);
    ~Player() override;

    // Starts the core on a worker, so the calling thread never waits for libmpv's loading.
    // Throws std::runtime_error as the constructor does.
    static QCoro::Task<std::unique_ptr<Player>> create(PlayerConfiguration configuration);

    // Stable for the player's life, unique in the process; what channels call the player by.
    qint64 handle() const { return m_handle; }
    // The libmpv back end.
    mpv_handle *mpv() const { return m_mpv; }
    // The codecs libmpv can decode ("decoder-list"), read when the core started.
    const QStringList &decoders() const { return m_decoders; }

    const Playlist &playlist() const { return m_playlist; }
    int index() const { return m_playlist.index; }
    int count() const { return static_cast<int>(m_playlist.medias.size()); }
    QVariantMap currentExtras() const;
    bool playing() const { return m_playing; }
    // Milliseconds.
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    // How far the video is read ahead, as a position in milliseconds.
    qint64 bufferedPosition() const { return m_bufferedPosition; }
    bool buffering() const { return m_buffering; }
    double volume() const { return m_volume; }
    QString subtitle() const { return m_subtitle; }

    QCoro::Task<> open(Playlist playlist, bool play = true);
    QCoro::Task<> play();
    QCoro::Task<> pause();
    QCoro::Task<> playOrPause();
    QCoro::Task<> next();
    QCoro::Task<> previous();
    QCoro::Task<> jump(int index);
    // Absolute position in milliseconds; below 0 counts as 0 (libmpv would count from the end).
    QCoro::Task<> seek(qint64 position);
    QCoro::Task<> setVolume(double volume);
    QCoro::Task<> setPlaylistMode(PlaylistMode mode);
    QCoro::Task<> stop();
    QCoro::Task<> command(QStringList arguments);
    QCoro::Task<> setProperty(QString name, QString value);
    // libmpv's property as Qt values (a node becomes lists and maps); invalid when it fails.
    QVariant getProperty(const QString &name) const;

    // A video output is being made for this player, or that has ended (successfully or not).
    void setVideoOutputPending(bool pending);

signals:
    void playlistChanged(const stelo::Playlist &playlist);
    void playingChanged(bool playing);
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void bufferedPositionChanged(qint64 position);
    // The current item played to its end.
    void completed();
    void bufferingChanged(bool buffering);
    void volumeChanged(double volume);
    void subtitleChanged(const QString &subtitle);
    // libmpv's own log entries at the configured level, and failed commands.
    void logMessage(const QString &text);
    // The player goes: emitted first thing in the destructor.
    void released(qint64 handle);
    void videoOutputSettled();
    void coreIdle();

private:
    class Wakeup;

    // Until libmpv's core has started and gone idle, a playlist would be taken over by its own
    // start-up; then while a video output is being made.
    QCoro::Task<> waitUntilReady();
    // Wakes the waiters in a later turn of the loop, after the event that woke them.
    void wakeLater(SuspendedWaiters &waiters);
    // Sends the steps of the open of that generation, each once libmpv replied to the step before,
    // and completes when libmpv replied to the last. False, sending no further step, once a newer
    // open began.
    QCoro::Task<bool> sendOpenSteps(quint64 generation, std::vector<std::function<bool(quint64)>> steps);
    // Until libmpv replied to a step of an open; throws OwnerGone when the player went meanwhile.
    QCoro::Task<> waitForReply();
    // Whether libmpv took the call; a failure is logged. A reply of 0 is awaited by nobody.
    bool sendCommand(const QStringList &arguments, quint64 reply = 0);
    bool sendProperty(const QString &name, const QString &value, quint64 reply = 0);
    void drainEvents();
    void onPropertyChange(const mpv_event_property &property);
    void updatePlaying();

    const media::MpvFunctions *m_api;
    mpv_handle *m_mpv = nullptr;
    QStringList m_decoders;
    qint64 m_handle = 0;
    std::shared_ptr<Wakeup> m_wakeup;
    Playlist m_playlist;
    bool m_paused = false;
    bool m_idle = false;
    bool m_started = false;
    bool m_playing = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    qint64 m_bufferedPosition = 0;
    bool m_buffering = false;
    double m_volume = 100;
    QString m_subtitle;
    bool m_videoOutputPending = false;
    SuspendedWaiters m_readyWaiters;
    // The newest open; an older one sends no further step.
    quint64 m_openGeneration = 0;
    // An open is sending its steps: the index libmpv reports is none of the player's list.
    bool m_sendingOpen = false;
    // The reply libmpv owes to the step sent last, 0 when it owes none; and the last reply asked for.
    quint64 m_awaitedReply = 0;
    quint64 m_lastReply = 0;
    SuspendedWaiters m_replyWaiters;
};

} // namespace stelo

Q_DECLARE_METATYPE(stelo::Playlist)
