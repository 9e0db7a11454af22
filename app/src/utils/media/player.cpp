/*
 * Drives one libmpv core from the UI thread. startPlayerCore configures and starts the core, and
 * Player takes it over, observes a set of its properties and routes libmpv's wake-up callback
 * through a Wakeup, which queues drainEvents on the player's thread. drainEvents empties libmpv's
 * event queue, and onPropertyChange keeps the cached state in step, emitting a signal when a value
 * changes. Simple controls send their request at once without awaiting a reply. open and
 * setPlaylistMode first wait in waitUntilReady for the core's first idle and for no pending video
 * output. open then sends its steps one reply at a time through sendOpenSteps, and
 * m_openGeneration lets a newer open or a stop cut it short.
 */
#include "utils/media/player.h"

#include "utils/async/compute.h"
#include "utils/async/owner_guard.h"
#include "utils/media/player_registry.h"

#include <QMetaObject>

#include "media/mpv_library.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace stelo {
namespace {

// Converts a libmpv node, recursing through arrays and maps, into Qt values that copy its strings,
// so the caller may free the node's contents once this returns. Any format not listed here becomes
// an invalid QVariant.
QVariant fromNode(const mpv_node &node) {
    switch (node.format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return QVariant::fromValue<qint64>(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i) {
            list.append(fromNode(node.u.list->values[i]));
        }
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i) {
            map.insert(QString::fromUtf8(node.u.list->keys[i]), fromNode(node.u.list->values[i]));
        }
        return map;
    }
    default:
        return {};
    }
}

// Truncates toward zero, so 1.2349 s gives 1234 ms.
qint64 toMilliseconds(double seconds) {
    return static_cast<qint64>(seconds * 1000.0);
}

} // namespace

// libmpv calls its wake-up callback on its own threads, possibly while the player goes: the
// callback reaches the player only through this object, under its lock.
class Player::Wakeup {
public:
    explicit Wakeup(Player *player)
        : m_player(player) {}

    // Runs on a libmpv thread. The lock keeps this check from racing detach(), and the queued call
    // makes drainEvents run on the player's own thread rather than here.
    static void callback(void *data) {
        auto *self = static_cast<Wakeup *>(data);
        std::lock_guard lock(self->m_mutex);
        if (self->m_player != nullptr) {
            QMetaObject::invokeMethod(self->m_player, &Player::drainEvents, Qt::QueuedConnection);
        }
    }

    // Once this returns, no callback can queue further work for the player, even one libmpv is
    // still running.
    void detach() {
        std::lock_guard lock(m_mutex);
        m_player = nullptr;
    }

private:
    std::mutex m_mutex;
    Player *m_player;
};

// Options must be set before mpv_initialize. "idle" keeps the core alive with no file, and Player
// relies on its first idle-active report to know start-up has ended.
PlayerCore startPlayerCore(const PlayerConfiguration &configuration) {
    const media::MpvFunctions *api = media::MpvLibrary::process().functions();
    if (api == nullptr) {
        throw std::runtime_error("libmpv cannot be loaded: " + media::MpvLibrary::process().error());
    }
    mpv_handle *mpv = api->mpv_create();
    if (mpv == nullptr) {
        throw std::runtime_error("libmpv could not create a player");
    }
    api->mpv_set_option_string(mpv, "idle", "yes");
    api->mpv_set_option_string(mpv, "load-scripts", "no");
    api->mpv_set_option_string(mpv, "ytdl", "no");
    api->mpv_set_option_string(mpv, "vo", configuration.vo.toUtf8().constData());
    if (!configuration.ao.isEmpty()) {
        api->mpv_set_option_string(mpv, "ao", configuration.ao.toUtf8().constData());
    }
    // The view draws the subtitles in its own style; libmpv still tells their text.
    api->mpv_set_option_string(mpv, "sub-visibility", "no");
    api->mpv_request_log_messages(mpv, configuration.logLevel.toUtf8().constData());
    // The handle is destroyed before throwing so a failed start leaves no core behind.
    if (api->mpv_initialize(mpv) < 0) {
        api->mpv_terminate_destroy(mpv);
        throw std::runtime_error("libmpv could not start a player");
    }
    PlayerCore core{mpv, {}};
    mpv_node decoders{};
    // A failing decoder-list read is not fatal: the core comes back with an empty decoder list.
    if (api->mpv_get_property(mpv, "decoder-list", MPV_FORMAT_NODE, &decoders) >= 0) {
        for (const QVariant &decoder : fromNode(decoders).toList()) {
            core.decoders.append(decoder.toMap().value(QStringLiteral("codec")).toString());
        }
        api->mpv_free_node_contents(&decoders);
    }
    return core;
}

// The costly start, which may load libmpv, runs through _compute; only the QObject is built on the
// awaiting thread.
QCoro::Task<std::unique_ptr<Player>> Player::create(PlayerConfiguration configuration) {
    PlayerCore core =
        co_await _compute(&startPlayerCore, std::move(configuration), QStringLiteral("playerCore"));
    co_return std::make_unique<Player>(std::move(core));
}

Player::Player(const PlayerConfiguration &configuration, QObject *parent)
    : Player(startPlayerCore(configuration), parent) {}

// startPlayerCore has already loaded libmpv, so the process library's functions are available
// here. All observers use userdata 0, and events are told apart by property name.
Player::Player(PlayerCore core, QObject *parent)
    : QObject(parent)
    , m_api(media::MpvLibrary::process().functions())
    , m_mpv(core.mpv)
    , m_decoders(std::move(core.decoders))
    , m_wakeup(std::make_shared<Wakeup>(this)) {
    m_api->mpv_observe_property(m_mpv, 0, "playlist-pos", MPV_FORMAT_INT64);
    m_api->mpv_observe_property(m_mpv, 0, "pause", MPV_FORMAT_FLAG);
    m_api->mpv_observe_property(m_mpv, 0, "idle-active", MPV_FORMAT_FLAG);
    m_api->mpv_observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    m_api->mpv_observe_property(m_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    m_api->mpv_observe_property(m_mpv, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    m_api->mpv_observe_property(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE);
    m_api->mpv_observe_property(m_mpv, 0, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    m_api->mpv_observe_property(m_mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    m_api->mpv_observe_property(m_mpv, 0, "sub-text", MPV_FORMAT_STRING);
    // libmpv gets the Wakeup's raw pointer; m_wakeup keeps that object alive until the destructor
    // has cleared the callback.
    m_api->mpv_set_wakeup_callback(m_mpv, &Wakeup::callback, m_wakeup.get());
    m_handle = PlayerRegistry::add(m_mpv);
}

// Ending the waiters first makes suspended opens and readiness waits throw OwnerGone instead of
// touching a dying player. released is emitted before the handle leaves the registry, and the
// Wakeup is detached before the callback is cleared, so a callback already running cannot queue
// drainEvents.
Player::~Player() {
    m_readyWaiters.end();
    m_replyWaiters.end();
    emit released(m_handle);
    PlayerRegistry::remove(m_handle);
    m_wakeup->detach();
    m_api->mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    // Other clients of the core (a video output) keep it until they let go.
    m_api->mpv_destroy(m_mpv);
}

// Empty when no item is current, for instance index -1 before any open or after stop.
QVariantMap Player::currentExtras() const {
    if (m_playlist.index < 0 || m_playlist.index >= m_playlist.medias.size()) {
        return {};
    }
    return m_playlist.medias[m_playlist.index].extras;
}

// The condition is checked again after each wake, because a wake may come from either the core
// going idle or the output settling while the other is still outstanding.
QCoro::Task<> Player::waitUntilReady() {
    const OwnerGuard guard(this);
    while (!m_started || m_videoOutputPending) {
        co_await m_readyWaiters.wait();
        // Ended by the destructor, or woken after a waiter before this one destroyed the player.
        if (!guard.alive() || m_readyWaiters.ended()) {
            throw OwnerGone{};
        }
    }
}

// The functor has this as its context, so Qt drops it if the player is destroyed first, and the
// captured member reference is never used after that.
void Player::wakeLater(SuspendedWaiters &waiters) {
    QMetaObject::invokeMethod(
        this, [&waiters] { waiters.wakeAll(); }, Qt::QueuedConnection);
}

// Only the settling wakes anyone; setting pending to true just makes later readiness checks wait.
void Player::setVideoOutputPending(bool pending) {
    m_videoOutputPending = pending;
    if (!pending) {
        emit videoOutputSettled();
        wakeLater(m_readyWaiters);
    }
}

// The generation is taken before waiting, so a later open or stop supersedes this one even while
// it is still waiting to be ready. Example: with 3 items and index 5, start is "0"; with index 2,
// start is "2".
QCoro::Task<> Player::open(Playlist playlist, bool play) {
    const quint64 generation = ++m_openGeneration;
    QPointer<Player> self(this);
    co_await waitUntilReady();
    if (!self) {
        co_return;
    }
    // Each item goes in as an argument of its own, its name whole, and playback starts at the
    // index, so it never passes through another item first. An index outside the list starts the
    // first item.
    const bool inList = playlist.index >= 0 && playlist.index < playlist.medias.size();
    const QString start = QString::number(inList ? playlist.index : 0);
    m_sendingOpen = true;
    // Each helper wraps a request as a step that is given its reply id only when sendOpenSteps
    // sends it.
    const auto property = [this](const QString &name, const QString &value) {
        return [this, name, value](quint64 reply) {
            return sendProperty(name, value, reply);
        };
    };
    const auto command = [this](const QStringList &arguments) {
        return [this, arguments](quint64 reply) {
            return sendCommand(arguments, reply);
        };
    };
    std::vector<std::function<bool(quint64)>> steps;
    steps.push_back(property(QStringLiteral("pause"), play ? QStringLiteral("no") : QStringLiteral("yes")));
    // A new core says it is idle before its start-up has picked the item to play first; that pick
    // may come after these commands, and it takes playlist-start.
    steps.push_back(property(QStringLiteral("playlist-start"), start));
    steps.push_back(command({QStringLiteral("stop")}));
    for (const Media &media : playlist.medias) {
        steps.push_back(command({QStringLiteral("loadfile"), media.uri, QStringLiteral("append")}));
    }
    // An empty playlist only pauses or unpauses, sets playlist-start and stops. It then replaces
    // m_playlist without emitting playlistChanged.
    if (!playlist.medias.isEmpty()) {
        steps.push_back(command({QStringLiteral("playlist-play-index"), start}));
    }
    if (!co_await sendOpenSteps(generation, std::move(steps))) {
        co_return;
    }
    // While the items went in one by one, a new core's start-up may have picked one of a list not
    // yet whole; what libmpv reported meanwhile was no index of this list.
    m_sendingOpen = false;
    m_playlist = std::move(playlist);
    if (!m_playlist.medias.isEmpty()) {
        m_playlist.index = start.toInt();
        emit playlistChanged(m_playlist);
    }
}

// First waits until no reply is owed to anyone, which may be another open's step, then checks the
// generation before sending. A step libmpv rejects outright is not awaited, and the next one
// follows.
QCoro::Task<bool> Player::sendOpenSteps(quint64 generation, std::vector<std::function<bool(quint64)>> steps) {
    for (const std::function<bool(quint64)> &send : steps) {
        while (m_awaitedReply != 0) {
            co_await waitForReply();
        }
        if (generation != m_openGeneration) {
            co_return false;
        }
        // Reply ids start at 1, which keeps 0 free for requests nobody awaits.
        const quint64 reply = ++m_lastReply;
        if (send(reply)) {
            m_awaitedReply = reply;
            while (m_awaitedReply == reply) {
                co_await waitForReply();
            }
        }
    }
    // Checked again so that a stop or open arriving during the last reply makes this open drop its
    // result.
    co_return generation == m_openGeneration;
}

// A wake does not mean this reply arrived; callers loop on m_awaitedReply.
QCoro::Task<> Player::waitForReply() {
    const OwnerGuard guard(this);
    co_await m_replyWaiters.wait();
    // Ended by the destructor, or woken after a waiter before this one destroyed the player.
    if (!guard.alive() || m_replyWaiters.ended()) {
        throw OwnerGone{};
    }
}

// These controls neither wait for readiness nor queue behind open's steps; each goes straight to
// libmpv with reply 0.
QCoro::Task<> Player::play() {
    sendProperty(QStringLiteral("pause"), QStringLiteral("no"));
    co_return;
}

QCoro::Task<> Player::pause() {
    sendProperty(QStringLiteral("pause"), QStringLiteral("yes"));
    co_return;
}

QCoro::Task<> Player::playOrPause() {
    sendCommand({QStringLiteral("cycle"), QStringLiteral("pause")});
    co_return;
}

QCoro::Task<> Player::next() {
    sendCommand({QStringLiteral("playlist-next")});
    co_return;
}

QCoro::Task<> Player::previous() {
    sendCommand({QStringLiteral("playlist-prev")});
    co_return;
}

// m_playlist.index is not set here; it follows when libmpv reports playlist-pos.
QCoro::Task<> Player::jump(int index) {
    sendProperty(QStringLiteral("playlist-pos"), QString::number(index));
    co_return;
}

// Example: 1234 ms gives "1.234", and -50 ms gives "0.000".
QCoro::Task<> Player::seek(qint64 position) {
    const double seconds = static_cast<double>(std::max<qint64>(position, 0)) / 1000.0;
    sendCommand({QStringLiteral("seek"), QString::number(seconds, 'f', 3), QStringLiteral("absolute")});
    co_return;
}

QCoro::Task<> Player::setVolume(double volume) {
    sendProperty(QStringLiteral("volume"), QString::number(volume, 'f', 2));
    co_return;
}

// Waits for readiness like open. single leaves loop-playlist as it was, so looping the whole list
// may stay on.
QCoro::Task<> Player::setPlaylistMode(PlaylistMode mode) {
    QPointer<Player> self(this);
    co_await waitUntilReady();
    if (!self) {
        co_return;
    }
    switch (mode) {
    case PlaylistMode::none:
        sendProperty(QStringLiteral("loop-file"), QStringLiteral("no"));
        sendProperty(QStringLiteral("loop-playlist"), QStringLiteral("no"));
        break;
    case PlaylistMode::single:
        sendProperty(QStringLiteral("loop-file"), QStringLiteral("inf"));
        break;
    case PlaylistMode::loop:
        sendProperty(QStringLiteral("loop-file"), QStringLiteral("no"));
        sendProperty(QStringLiteral("loop-playlist"), QStringLiteral("yes"));
        break;
    }
}

// The bumped generation makes an open in progress return at its next check, though a step already
// sent still gets its reply.
QCoro::Task<> Player::stop() {
    // Not announced as a playlist change: whoever stops is done with the playlist, and with an
    // open still sending its steps.
    ++m_openGeneration;
    m_sendingOpen = false;
    sendCommand({QStringLiteral("stop")});
    m_playlist = {};
    co_return;
}

QCoro::Task<> Player::command(QStringList arguments) {
    sendCommand(arguments);
    co_return;
}

QCoro::Task<> Player::setProperty(QString name, QString value) {
    sendProperty(name, value);
    co_return;
}

// A synchronous read. The node's contents are freed after conversion because fromNode copied what
// it needed.
QVariant Player::getProperty(const QString &name) const {
    mpv_node node{};
    if (m_api->mpv_get_property(m_mpv, name.toUtf8().constData(), MPV_FORMAT_NODE, &node) < 0) {
        return {};
    }
    QVariant value = fromNode(node);
    m_api->mpv_free_node_contents(&node);
    return value;
}

// The reserve stops the vector from reallocating while argv holds pointers into its byte arrays.
// argv ends with the null entry mpv_command_async expects.
bool Player::sendCommand(const QStringList &arguments, quint64 reply) {
    std::vector<QByteArray> texts;
    texts.reserve(arguments.size());
    std::vector<const char *> argv;
    for (const QString &argument : arguments) {
        texts.push_back(argument.toUtf8());
        argv.push_back(texts.back().constData());
    }
    argv.push_back(nullptr);
    const int error = m_api->mpv_command_async(m_mpv, reply, argv.data());
    if (error < 0) {
        emit logMessage(arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                        QString::fromUtf8(m_api->mpv_error_string(error)));
    }
    return error >= 0;
}

// For MPV_FORMAT_STRING, libmpv is given the address of a char pointer, not the string itself.
bool Player::sendProperty(const QString &name, const QString &value, quint64 reply) {
    const QByteArray key = name.toUtf8();
    QByteArray text = value.toUtf8();
    char *data = text.data();
    const int error = m_api->mpv_set_property_async(m_mpv, reply, key.constData(), MPV_FORMAT_STRING, &data);
    if (error < 0) {
        emit logMessage(name + QLatin1Char('=') + value + QStringLiteral(": ") +
                        QString::fromUtf8(m_api->mpv_error_string(error)));
    }
    return error >= 0;
}

// A timeout of 0 makes mpv_wait_event return MPV_EVENT_NONE once the queue is empty, which ends
// the loop. self stops it early if a slot connected to an emitted signal deleted the player.
void Player::drainEvents() {
    QPointer<Player> self(this);
    while (self) {
        mpv_event *event = m_api->mpv_wait_event(m_mpv, 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_PROPERTY_CHANGE:
            onPropertyChange(*static_cast<mpv_event_property *>(event->data));
            break;
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *message = static_cast<mpv_event_log_message *>(event->data);
            emit logMessage(QStringLiteral("[%1] %2: %3")
                                .arg(QString::fromUtf8(message->prefix), QString::fromUtf8(message->level),
                                     QString::fromUtf8(message->text).trimmed()));
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
        case MPV_EVENT_SET_PROPERTY_REPLY:
            if (event->error < 0) {
                emit logMessage(QStringLiteral("request failed: ") +
                                QString::fromUtf8(m_api->mpv_error_string(event->error)));
            }
            // Checked again because the log signal above may have destroyed the player. A failed
            // reply still clears the awaited id, so an open moves on past a step libmpv refused.
            if (self && event->reply_userdata != 0 && event->reply_userdata == m_awaitedReply) {
                m_awaitedReply = 0;
                wakeLater(m_replyWaiters);
            }
            break;
        // Only endings with an error are logged; any other reason is dropped here.
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<mpv_event_end_file *>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                emit logMessage(QStringLiteral("playback failed: ") +
                                QString::fromUtf8(m_api->mpv_error_string(end->error)));
            }
            break;
        }
        default:
            break;
        }
    }
}

// A property libmpv reports as unavailable counts as absent. It then reads as index -1, not
// paused, zero times, or an empty subtitle, while volume keeps its last value.
void Player::onPropertyChange(const mpv_event_property &property) {
    const QByteArray name(property.name);
    const bool present = property.format != MPV_FORMAT_NONE && property.data != nullptr;
    if (name == "playlist-pos") {
        const qint64 index = present ? *static_cast<int64_t *>(property.data) : -1;
        // Ignored while an open is sending its steps, and when outside the list. Example: -1 after
        // a stop, or 3 on a 3-item list.
        if (!m_sendingOpen && index >= 0 && index < m_playlist.medias.size() && index != m_playlist.index) {
            m_playlist.index = static_cast<int>(index);
            emit playlistChanged(m_playlist);
        }
    } else if (name == "pause") {
        m_paused = present && *static_cast<int *>(property.data) != 0;
        updatePlaying();
    } else if (name == "idle-active") {
        // Only the first idle marks the core started. Later idles, such as after a stop, do not
        // emit coreIdle again.
        m_idle = present && *static_cast<int *>(property.data) != 0;
        updatePlaying();
        if (m_idle && !m_started) {
            m_started = true;
            emit coreIdle();
            wakeLater(m_readyWaiters);
        }
    } else if (name == "time-pos") {
        const qint64 position = present ? toMilliseconds(*static_cast<double *>(property.data)) : 0;
        if (position != m_position) {
            m_position = position;
            emit positionChanged(position);
        }
    } else if (name == "duration") {
        const qint64 duration = present ? toMilliseconds(*static_cast<double *>(property.data)) : 0;
        if (duration != m_duration) {
            m_duration = duration;
            emit durationChanged(duration);
        }
    } else if (name == "paused-for-cache") {
        const bool buffering = present && *static_cast<int *>(property.data) != 0;
        if (buffering != m_buffering) {
            m_buffering = buffering;
            emit bufferingChanged(buffering);
        }
    } else if (name == "demuxer-cache-time") {
        const qint64 buffered = present ? toMilliseconds(*static_cast<double *>(property.data)) : 0;
        if (buffered != m_bufferedPosition) {
            m_bufferedPosition = buffered;
            emit bufferedPositionChanged(buffered);
        }
    } else if (name == "eof-reached") {
        // Emitted each time libmpv reports true; reports of false are ignored.
        if (present && *static_cast<int *>(property.data) != 0) {
            emit completed();
        }
    } else if (name == "sub-text") {
        const QString subtitle =
            present ? QString::fromUtf8(*static_cast<char **>(property.data)) : QString();
        if (subtitle != m_subtitle) {
            m_subtitle = subtitle;
            emit subtitleChanged(subtitle);
        }
    } else if (name == "volume" && present) {
        m_volume = *static_cast<double *>(property.data);
        emit volumeChanged(m_volume);
    }
}

// Playing means neither paused nor idle. An unpaused core that is idle after a stop reads as not
// playing, and the signal fires only on change.
void Player::updatePlaying() {
    const bool playing = !m_paused && !m_idle;
    if (playing != m_playing) {
        m_playing = playing;
        emit playingChanged(playing);
    }
}

} // namespace stelo
