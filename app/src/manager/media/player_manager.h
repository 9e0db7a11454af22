#pragma once

// The owner of the process's one player, which every opening of the player page uses. It also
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
    Q_PROPERTY(stelo::Player *player READ player CONSTANT)

public:
    static PlayerManager &getInstance();

    // Null when libmpv could not make a player.
    Player *player() const { return m_player.get(); }

    void didChangeAppLifecycleState(AppLifecycleState state);

    // The 2D-to-3D engine's cache folder: the common application-data folder's "quorra"; empty when
    // that folder is unknown.
    static QString engineCacheDir();

private:
    PlayerManager();
    void loadEngine();

    AppLifecycleState m_lastState = AppLifecycleState::resumed;
    EventChannel m_eventChannel{QStringLiteral("com.tessmark/event")};
    EventSubscription m_events;
    std::unique_ptr<Player> m_player;
};

} // namespace stelo
