#pragma once

// The machine's boot-time clock: it counts on through suspend and never steps with the wall
// clock (a time sync after resume moves the wall clock by minutes), and it is the machine's,
// the same for every process of one boot. A time span that must survive a restart of the
// application and a step of the wall clock is measured on it, within the boot it began in.

#include <chrono>
#include <optional>
#include <string>

namespace stelo::win32 {

// The time since the machine booted, suspend included.
std::chrono::milliseconds bootClockNow();

// What tells this boot from every other one, read once per process; nothing when it cannot be
// read.
std::optional<std::string> bootId();

} // namespace stelo::win32
