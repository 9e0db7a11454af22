/*
 * Names each GameState code for trace lines; any number outside 0 to 5, negative ones included,
 * falls to "UNKNOWN_STATE".
 */
#include "game_state.h"

namespace playwatch {

std::string StateToString(int32_t state) {
    switch (state) {
    case NOT_STARTED:
        return "NOT_STARTED";
    case PLATFORM_STARTING:
        return "PLATFORM_STARTING";
    case PLATFORM_RUNNING:
        return "PLATFORM_RUNNING";
    case GAME_STARTING:
        return "GAME_STARTING";
    case GAME_RUNNING:
        return "GAME_RUNNING";
    case GAME_EXITED:
        return "GAME_EXITED";
    default:
        return "UNKNOWN_STATE";
    }
}

} // namespace playwatch
