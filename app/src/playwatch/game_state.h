#pragma once

// The state of a game that the native monitor follows; the index is the number on its channel.

#include <QString>

#include <optional>

namespace stelo {

enum class GameState {
    notStarted,       // registered, not yet examined
    platformStarting, // waiting for the launcher's process
    platformRunning,  // the launcher runs
    gameStarting,     // waiting for the game
    gameRunning,      // the game runs
    gameExited,       // the game has ended or did not start in time
};

// The state with that index; nothing for a number outside 0 to 5.
std::optional<GameState> gameStateFromIndex(qint64 index);

// "GameState." and the value's name, e.g. "GameState.gameRunning".
QString toString(GameState state);

} // namespace stelo
