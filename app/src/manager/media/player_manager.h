#pragma once

// The owner of the process's one player, which every opening of the player page uses; the first
// opening has it made off the UI thread, as libmpv takes a few hundred milliseconds to load. It also
// logs the player's own log entries, the video-output plugin's events and the application's
// lifecycle changes, and asks the 2D-to-3D engine to load.

#include "engine_bridge/event_channel.h"
#include "utils/media/player.h"

#include <QObject>
#include <QString>

#include <memory>

namespace stelo {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

QString toString(AppLifecycleState state);

class PlayerManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(stelo::Player *player READ player NOTIFY playerChanged)

public:
    static PlayerManager &getInstance();

    // Null until preparePlayer has made it, and when libmpv could not make one.
    Player *player() const { return m_player.get(); }
    // Makes the player on the first call, with libmpv loaded and its core started on a worker, so
    // the UI thread never waits for them; every call ends when that has ended. Null as player().
    QCoro::Task<Player *> preparePlayer();

    void didChangeAppLifecycleState(AppLifecycleState state);

    // The 2D-to-3D engine's cache folder: the common application-data folder's "quorra"; empty when
    // that folder is unknown.
    static QString engineCacheDir();

signals:
    void playerChanged();
    void playerPrepared();

private:
    PlayerManager();
    void loadEngine();

    AppLifecycleState m_lastState = AppLifecycleState::resumed;
    EventChannel m_eventChannel{QStringLiteral("com.tessmark/event")};
    EventSubscription m_events;
    std::unique_ptr<Player> m_player;
    bool m_preparing = false;
    bool m_prepared = false;
};

} // namespace stelo
