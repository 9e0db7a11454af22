#pragma once

// What a game start did, for the page that asked for it: a start can go through while the
// game's mod could not go in, and the user must learn that the game runs without it.

namespace stelo {

struct GameStart {
    // The shell accepted the launch.
    bool launched = false;
    // The game's mod files were to go in and could not: the game starts without its mod.
    bool modNotPlaced = false;

    bool operator==(const GameStart &) const = default;
};

} // namespace stelo
