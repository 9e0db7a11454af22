#include "playwatch/game_state.h"

namespace stelo {

std::optional<GameState> gameStateFromIndex(qint64 index) {
    if (index < 0 || index > static_cast<qint64>(GameState::gameExited)) {
        return std::nullopt;
    }
    return static_cast<GameState>(index);
}

QString toString(GameState state) {
    switch (state) {
    case GameState::notStarted:
        return QStringLiteral("GameState.notStarted");
    case GameState::platformStarting:
        return QStringLiteral("GameState.platformStarting");
    case GameState::platformRunning:
        return QStringLiteral("GameState.platformRunning");
    case GameState::gameStarting:
        return QStringLiteral("GameState.gameStarting");
    case GameState::gameRunning:
        return QStringLiteral("GameState.gameRunning");
    case GameState::gameExited:
        return QStringLiteral("GameState.gameExited");
    }
    return {};
}

} // namespace stelo
