#pragma once

// What a piece of work costs, measured so that a loaded machine does not change the answer: the
// calling thread's CPU time (other processes' turns are not counted), the fastest of a few runs,
// and the growth of the process's peak memory from where it stands when the work starts. Tests
// compare such costs as ratios against an ordinary input of the same size, never against a
// fixed time.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>

namespace stelo::test {

// Whether the process runs under AddressSanitizer. Its allocator makes work that allocates much
// cost more as the process holds more memory, so cost ratios measured there are looser.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

inline std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The least CPU time of the given number of runs of work.
// The least CPU time of the given number of runs of work, each after an untimed prepare.
template <typename Prepare, typename Work>
std::chrono::nanoseconds fastestCpuTime(Prepare prepare, Work work, int runs) {
    auto best = std::chrono::nanoseconds::max();
    for (int run = 0; run < runs; ++run) {
        prepare();
        const auto start = threadCpuTime();
        work();
        best = std::min(best, threadCpuTime() - start);
    }
    return best;
}

// The least CPU time of the given number of runs of work.
template <typename Work> std::chrono::nanoseconds fastestCpuTime(Work work, int runs = 5) {
    return fastestCpuTime([] {}, work, runs);
}

namespace detail {
// A field of /proc/self/status in KiB; 0 when it cannot be read.
inline std::size_t statusKib(const std::string &field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    std::size_t value = 0;
    while (status >> name) {
        if (name == field + ":" && status >> value) {
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}
} // namespace detail

// How far the process's peak resident memory rose above its size at the start, in bytes. The
// kernel's peak is set back to the present size first (clear_refs), so an earlier test's peak hides
// nothing. AddressSanitizer keeps freed blocks in quarantine, so under it the peak shows what was
// ever allocated rather than what was held at once: kMeasured is false there.
class PeakGrowth {
public:
    static constexpr bool kMeasured = !kAddressSanitizer;

    PeakGrowth() {
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        m_before = detail::statusKib("VmHWM");
    }

    std::size_t bytes() const {
        const std::size_t after = detail::statusKib("VmHWM");
        return (after > m_before ? after - m_before : 0) * 1024;
    }

private:
    std::size_t m_before = 0;
};

// The peak's growth while work ran (see PeakGrowth).
template <typename Work> std::size_t peakGrowth(Work work) {
    const PeakGrowth growth;
    work();
    return growth.bytes();
}

} // namespace stelo::test
