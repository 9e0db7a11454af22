#include "ui/widget/video/player_manager_singleton.h"

namespace stelo {

PlayerManagerSingleton *PlayerManagerSingleton::create(QQmlEngine *, QJSEngine *) {
    return new PlayerManagerSingleton();
}

Player *PlayerManagerSingleton::player() const {
    return PlayerManager::getInstance().player();
}

} // namespace stelo
