#pragma once

// The numbers that travel on the monitor's channels: the application keeps the same codes as the
// indices of its own enums, so they never change.

#include <cstdint>
#include <string>

namespace playwatch {

enum GameState : int32_t {
    NOT_STARTED = 0,
    PLATFORM_STARTING = 1,
    PLATFORM_RUNNING = 2,
    GAME_STARTING = 3,
    GAME_RUNNING = 4,
    GAME_EXITED = 5,
};

// Any other platform code is accepted and behaves like PLATFORM_NONE.
enum GamePlatform : int32_t {
    PLATFORM_NONE = 0,
    PLATFORM_STEAM = 1,
    PLATFORM_VORTIA = 2,
    PLATFORM_EPIC = 3,
};

// The name trace lines print for a state code; "UNKNOWN_STATE" for any other number.
std::string StateToString(int32_t state);

} // namespace playwatch
