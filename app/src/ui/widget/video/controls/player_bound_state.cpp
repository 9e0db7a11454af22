/*
 * Binds a control state to a single player. setPlayer ignores null and any later player, and it
 * hands the first player to the subclass's bind. The destructor disconnects every connection that
 * bind recorded through subscribe.
 */
#include "ui/widget/video/controls/player_bound_state.h"

namespace stelo {

PlayerBoundState::PlayerBoundState(QObject *parent)
    : QObject(parent) {}

PlayerBoundState::~PlayerBoundState() {
    for (const QMetaObject::Connection &connection : m_subscriptions) {
        disconnect(connection);
    }
}

void PlayerBoundState::setPlayer(Player *player) {
    if (player == nullptr || m_player != nullptr) {
        return;
    }
    m_player = player;
    bind(*player);
    emit playerChanged();
}

// The base reads nothing and subscribes to nothing.
void PlayerBoundState::bind(Player &) {}

} // namespace stelo
