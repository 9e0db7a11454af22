#pragma once

// Every line costs the console and the log file a write of its own; for a burst of lines from
// quick work (a scan's lines per game) that is most of the work's time.

namespace stelo {

// While one lives, the current thread's lines are held and written out together: when it ends,
// when they reach 64 KiB, and at once with a warning or an error. A crash loses what is held, so
// only short work without waits holds its lines.
class LogBurst {
public:
    LogBurst();
    ~LogBurst();
    LogBurst(const LogBurst &) = delete;
    LogBurst &operator=(const LogBurst &) = delete;
};

} // namespace stelo
