#pragma once

// The run step of every benchmark main(). Without Qt, so that the main() of the benchmarks of
// application code, which link only the core, shares it with the windowed ones.

#include <benchmark/benchmark.h>

namespace stelo::bench {

// Runs the benchmarks the command line names; 1 for an argument it does not know.
inline int runBenchmarks(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace stelo::bench
