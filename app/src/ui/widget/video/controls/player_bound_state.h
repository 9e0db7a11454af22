#pragma once

// The base of the controls' states: each control takes the player of its video view once, reads
// its current values and subscribes to the notifications it shows; the subscriptions end with
// the control.

#include "utils/media/player.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class PlayerBoundState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(stelo::Player *player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    explicit PlayerBoundState(QObject *parent = nullptr);
    ~PlayerBoundState() override;

    Player *player() const { return m_player; }
    // The first player given stays.
    void setPlayer(Player *player);

signals:
    void playerChanged();

protected:
    // Reads the player's current values and subscribes through `subscribe`.
    virtual void bind(Player &player);
    void subscribe(const QMetaObject::Connection &connection) { m_subscriptions << connection; }

private:
    QPointer<Player> m_player;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace stelo
