#pragma once

// What the video view does for the whole application while it shows a player: the display stays
// awake while the player plays, and the player pauses when the application is paused (suspended
// by the system) or detached (about to quit). It never resumes by itself.

#include "ui/widget/video/controls/player_bound_state.h"
#include "utils/power/display_wake_lock.h"

#include <QtQml/qqmlregistration.h>

namespace stelo {

class Video3dState : public PlayerBoundState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit Video3dState(QObject *parent = nullptr);

    const DisplayWakeLock &wakeLock() const { return m_wakeLock; }
    // The application's state changed; "paused" pauses the player.
    void onApplicationStateChanged(Qt::ApplicationState state);
    // The application is about to quit: the player pauses.
    void onDetached();

protected:
    void bind(Player &player) override;

private:
    void pause();

    DisplayWakeLock m_wakeLock;
};

} // namespace stelo
