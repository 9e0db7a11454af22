#pragma once

// The steady clock the monitor measures its timeouts and hold-backs with. Tests replace it so
// that a scenario of minutes runs in microseconds.

#include <chrono>

namespace playwatch {

class MonitorClock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~MonitorClock() = default;
    virtual time_point now() const = 0;
};

class SteadyMonitorClock final : public MonitorClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace playwatch
