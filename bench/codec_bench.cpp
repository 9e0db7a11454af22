// The monitor's status event as it crosses the channel: a map of 50 registered games, each a map
// of five entries, in a success envelope.

#include "engine/method_codec.h"
#include "engine_bridge/value_conversion.h"

#include <benchmark/benchmark.h>

namespace {

using namespace stelo::engine;

EncodableValue statusMapOf50Games() {
    EncodableMap games;
    for (int i = 0; i < 50; ++i) {
        const std::string key = "steam_" + std::to_string(200000 + i * 37);
        games.emplace_back(key, EncodableMap{
                                    {"platform", int32_t(1)},
                                    {"gameId", key},
                                    {"state", int32_t(i % 6)},
                                    {"processId", int32_t(4000 + i)},
                                    {"timestamp", "2024-06-11 12:34:56"},
                                });
    }
    return games;
}

void BM_EncodeDecodeStatusMap(benchmark::State &state) {
    const EncodableValue status = statusMapOf50Games();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> envelope = encodeSuccessEnvelope(status);
        auto decoded = decodeEnvelope(envelope);
        benchmark::DoNotOptimize(decoded);
        bytes += envelope.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_EncodeDecodeStatusMap);

// What the application pays per event on top: the decoded map as Qt values.
void BM_DecodeStatusMapToQVariant(benchmark::State &state) {
    const std::vector<uint8_t> envelope = encodeSuccessEnvelope(statusMapOf50Games());
    for (auto _ : state) {
        auto decoded = decodeEnvelope(envelope);
        QVariant value = stelo::toQVariant(decoded->value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DecodeStatusMapToQVariant);

} // namespace

BENCHMARK_MAIN();
