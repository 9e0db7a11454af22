#pragma once

// The application's way to the native game monitor, through whichever implementation
// PlaywatchPlatform holds.

#include "playwatch/playwatch_platform.h"

namespace stelo {

class Playwatch {
public:
    // Registers a game: platform is the index of its launcher (0 unknown, 1 Steam, 2 Vortia,
    // 3 Epic Games), gameId its monitor key, exeName its executable's file name ("" when unknown).
    // Throws PlaywatchError when the monitor answers with an error or is missing.
    QCoro::Task<> addGame(int platform, QString gameId, QString exeName) const;
    // The one shared stream of status messages.
    GameStatusStream *onAllGameStatusStream() const;
};

} // namespace stelo
