#pragma once

// One game's entry of the status map that getAllStatus replies with and every event carries.

#include "game_instance.h"

#include "engine/encodable_value.h"

#include <string>

namespace playwatch {

// The local wall-clock time as "%Y-%m-%d %H:%M:%S".
std::string GetCurrentTimestamp();

// "platform", "gameId", "state", "processId" (int32 except the text key) and a fresh "timestamp".
stelo::engine::EncodableValue BuildStatusEntry(const GameInstance &game);

} // namespace playwatch
