#include "ui/widget/video/player_manager_singleton.h"

namespace stelo {

PlayerManagerSingleton::PlayerManagerSingleton() {
    connect(&PlayerManager::getInstance(), &PlayerManager::playerChanged, this,
            &PlayerManagerSingleton::playerChanged);
}

PlayerManagerSingleton *PlayerManagerSingleton::create(QQmlEngine *, QJSEngine *) {
    return new PlayerManagerSingleton();
}

Player *PlayerManagerSingleton::player() const {
    return PlayerManager::getInstance().player();
}

} // namespace stelo
