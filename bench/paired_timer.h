#pragma once

// A benchmark's work timed beside a baseline in the same iteration: absolute times move with the
// machine and its load, the ratio of the two measured side by side does not. Register the
// benchmark with UseManualTime(): its time is the work's; the counters "baseline_ms" and
// "x_baseline" (work time over baseline time) are printed beside it.

#include <benchmark/benchmark.h>

#include <chrono>

namespace stelo::bench {

class PairedTimer {
public:
    explicit PairedTimer(benchmark::State &state)
        : m_state(state) {}

    PairedTimer(const PairedTimer &) = delete;
    PairedTimer &operator=(const PairedTimer &) = delete;

    ~PairedTimer() {
        const double iterations = static_cast<double>(m_state.iterations());
        if (iterations > 0 && m_baselineSeconds > 0) {
            m_state.counters["baseline_ms"] = m_baselineSeconds * 1e3 / iterations;
            m_state.counters["x_baseline"] = m_workSeconds / m_baselineSeconds;
        }
    }

    // The measured work of one iteration; its time is the iteration's.
    template <typename Work> void work(Work &&run) {
        const double seconds = timed(run);
        m_workSeconds += seconds;
        m_state.SetIterationTime(seconds);
    }

    // The baseline of one iteration, timed apart from the work.
    template <typename Baseline> void baseline(Baseline &&run) { m_baselineSeconds += timed(run); }

private:
    template <typename Run> static double timed(Run &run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    benchmark::State &m_state;
    double m_workSeconds = 0;
    double m_baselineSeconds = 0;
};

} // namespace stelo::bench
