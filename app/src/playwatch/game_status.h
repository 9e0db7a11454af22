#pragma once

// One game's entry of a monitor status message, and the stream the messages arrive on.

#include "playwatch/game_state.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <stdexcept>

namespace stelo {

// A status message that does not have the shape the monitor sends.
class GameStatusFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GameStatus {
    GameState state = GameState::notStarted;
    QDateTime timestamp;

    // Checks that "platform" is an integer, "gameId" a text, "state" an integer from 0 to 5,
    // "processId" an integer or absent and "timestamp" a date and time as text; throws
    // GameStatusFormatError when one is not.
    static GameStatus fromMap(const QVariantMap &map);
};

// Monitor key to status, in the order of the message.
using GameStatusMap = QList<QPair<QString, GameStatus>>;

// The monitor's status messages as one stream shared by every listener: each message that could
// be read arrives as statusReceived, each that could not as errorReceived, and the stream goes
// on either way. Signals come on the UI thread.
class GameStatusStream : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void statusReceived(const stelo::GameStatusMap &statuses);
    void errorReceived(const QString &error);
};

} // namespace stelo

Q_DECLARE_METATYPE(stelo::GameStatus)
Q_DECLARE_METATYPE(stelo::GameStatusMap)
