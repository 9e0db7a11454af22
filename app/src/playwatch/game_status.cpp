#include "playwatch/game_status.h"

namespace stelo {
namespace {

bool isInteger(const QVariant &value) {
    const int type = value.metaType().id();
    return type == QMetaType::Int || type == QMetaType::LongLong;
}

[[noreturn]] void fail(const QString &what) {
    throw GameStatusFormatError(what.toStdString());
}

// The monitor writes "%Y-%m-%d %H:%M:%S" in local time; the ISO form with a "T" is read too.
QDateTime parseTimestamp(const QString &text) {
    QDateTime timestamp = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!timestamp.isValid()) {
        timestamp = QDateTime::fromString(text, Qt::ISODate);
    }
    return timestamp;
}

} // namespace

GameStatus GameStatus::fromMap(const QVariantMap &map) {
    if (!isInteger(map.value(QStringLiteral("platform")))) {
        fail(QStringLiteral("\"platform\" is not an integer"));
    }
    if (map.value(QStringLiteral("gameId")).metaType().id() != QMetaType::QString) {
        fail(QStringLiteral("\"gameId\" is not a text"));
    }
    const QVariant state = map.value(QStringLiteral("state"));
    if (!isInteger(state)) {
        fail(QStringLiteral("\"state\" is not an integer"));
    }
    const QVariant processId = map.value(QStringLiteral("processId"));
    if (processId.isValid() && !isInteger(processId)) {
        fail(QStringLiteral("\"processId\" is not an integer"));
    }
    const QVariant timestampText = map.value(QStringLiteral("timestamp"));
    if (timestampText.metaType().id() != QMetaType::QString) {
        fail(QStringLiteral("\"timestamp\" is not a text"));
    }

    const auto gameState = gameStateFromIndex(state.toLongLong());
    if (!gameState) {
        fail(QStringLiteral("\"state\" %1 is not a game state").arg(state.toLongLong()));
    }
    const QDateTime timestamp = parseTimestamp(timestampText.toString());
    if (!timestamp.isValid()) {
        fail(QStringLiteral("\"timestamp\" \"%1\" is not a date and time").arg(timestampText.toString()));
    }
    return {*gameState, timestamp};
}

} // namespace stelo
