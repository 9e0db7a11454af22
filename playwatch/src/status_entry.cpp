/*
 * Builds one game's status entry, stamped with the wall-clock time of the call rather than the
 * time of the game's last state change.
 */
#include "status_entry.h"

#include <ctime>

namespace playwatch {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;

std::string GetCurrentTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The 19-character result fits the 32-byte buffer, so size is its length.
    const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, size);
}

EncodableValue BuildStatusEntry(const GameInstance &game) {
    return EncodableMap{
        {"platform", game.platform},          {"gameId", game.gameId},
        {"state", game.state.load()},         {"processId", game.processId.load()},
        {"timestamp", GetCurrentTimestamp()},
    };
}

} // namespace playwatch
