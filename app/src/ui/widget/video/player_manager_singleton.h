#pragma once

// The process's player as QML sees it: the singleton PlayerManager.

#include "manager/media/player_manager.h"
#include "utils/media/player.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace stelo {

// The player as a QML type, so that QML can hand it from one property to another.
struct PlayerForeign {
    Q_GADGET
    QML_FOREIGN(stelo::Player)
    QML_ANONYMOUS
};

class PlayerManagerSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerManager)
    QML_SINGLETON
    Q_PROPERTY(stelo::Player *player READ player NOTIFY playerChanged)

public:
    static PlayerManagerSingleton *create(QQmlEngine *, QJSEngine *);

    Player *player() const;

signals:
    void playerChanged();

private:
    PlayerManagerSingleton();
};

} // namespace stelo
