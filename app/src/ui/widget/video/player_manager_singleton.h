#pragma once

// The process's player as QML sees it: the singleton PlayerManager.

#include "manager/media/player_manager.h"
#include "utils/media/player.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace stelo {

class PlayerManagerSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerManager)
    QML_SINGLETON
    Q_PROPERTY(stelo::Player *player READ player CONSTANT)

public:
    static PlayerManagerSingleton *create(QQmlEngine *, QJSEngine *) { return new PlayerManagerSingleton(); }

    Player *player() const { return PlayerManager::getInstance().player(); }
};

} // namespace stelo
