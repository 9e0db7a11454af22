#pragma once

// One registered game. The record is shared between the registry and the snapshot of the tick
// that is using it, so a game removed mid-tick finishes that tick safely. Once registered it is
// written only by the monitor thread; state and processId are atomic because the status map
// reads them on the channel's thread.

#include "monitor_clock.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace playwatch {

struct GameInstance {
    int32_t platform = 0;
    std::string gameId;
    std::u16string exeName;
    std::atomic<int32_t> processId{0};
    std::atomic<int32_t> state{0};
    MonitorClock::time_point lastStateChange{};
    int32_t stableCount = 0;
    int32_t steamRunningCount = 0;
    int32_t steamNotRunningCount = 0;
    int32_t lastNotifiedState = 0;
    MonitorClock::time_point lastNotifyTime{};
    int32_t pendingState = 0;
    int32_t confirmations = 0;
};

} // namespace playwatch
