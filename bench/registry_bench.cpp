// Registry reads over a hive the size of a real system.reg (100,000 values in 10,000 keys):
// the first load (parsing the file), 1,000 key lookups on the loaded hive, and the one-value poll
// the game monitor makes every second. The lookups report how many times the file was parsed
// while they ran: an unchanged file must not be parsed again.

#include "win32/registry.h"
#include "win32/registry_hive.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace stelo::win32;

constexpr int kKeys = 10000;
constexpr int kValuesPerKey = 10;

std::string keyPath(int key) {
    return "Software\\Vendor" + std::to_string(key / 100) + "\\Product" + std::to_string(key);
}

std::string hiveText() {
    std::ostringstream out;
    out << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    for (int key = 0; key < kKeys; ++key) {
        out << "[Software\\\\Vendor" << key / 100 << "\\\\Product" << key
            << "] 1700000000\n#time=1d9a0b0c0d0e0f0\n";
        for (int value = 0; value < kValuesPerKey; ++value) {
            switch (value % 3) {
            case 0:
                out << "\"Value" << value << "\"=\"C:\\\\Program Files\\\\Product " << key << "\\\\bin\"\n";
                break;
            case 1:
                out << "\"Value" << value << "\"=dword:" << std::hex << key << std::dec << "\n";
                break;
            default:
                out << "\"Value" << value << "\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\n"
                    << "  10,11,12,13\n";
            }
        }
    }
    return out.str();
}

// A prefix folder holding the hive, for the whole run.
struct Prefix {
    Prefix() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stelo-registry-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        ::setenv("WINEPREFIX", root.c_str(), 1);
        text = hiveText();
        std::ofstream(root / "system.reg", std::ios::binary) << text;
    }
    ~Prefix() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    std::string text;
};

Prefix &prefix() {
    static Prefix instance;
    return instance;
}

void BM_ParseHive(benchmark::State &state) {
    const std::string &text = prefix().text;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseRegistryText(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["values"] = kKeys * kValuesPerKey;
}
BENCHMARK(BM_ParseHive)->Unit(benchmark::kMillisecond);

void BM_Lookup1000Keys(benchmark::State &state) {
    prefix();
    RegValue value;
    regGetValue(HKEY_LOCAL_MACHINE, keyPath(0), "Value0", &value);
    const auto parsesBefore = hiveParseCount();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const int key = (i * 7919) % kKeys;
            if (regGetValue(HKEY_LOCAL_MACHINE, keyPath(key), "value" + std::to_string(i % kValuesPerKey),
                            &value) != ERROR_SUCCESS) {
                state.SkipWithError("lookup failed");
                return;
            }
        }
    }
    state.counters["reparses"] = static_cast<double>(hiveParseCount() - parsesBefore);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Lookup1000Keys)->Unit(benchmark::kMicrosecond);

void BM_PollOneValue(benchmark::State &state) {
    prefix();
    UniqueRegKey key;
    key.open(HKEY_LOCAL_MACHINE, keyPath(4242));
    RegValue value;
    const auto parsesBefore = hiveParseCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(regQueryValue(key.get(), "Value1", &value));
    }
    state.counters["reparses"] = static_cast<double>(hiveParseCount() - parsesBefore);
}
BENCHMARK(BM_PollOneValue)->Unit(benchmark::kMicrosecond);

void BM_FirstLoadAfterChange(benchmark::State &state) {
    const auto file = prefix().root / "system.reg";
    RegValue value;
    for (auto _ : state) {
        state.PauseTiming();
        // A new file in place of the old one, as Wine saves a hive.
        std::filesystem::copy_file(file, prefix().root / "system.new",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(prefix().root / "system.new", file);
        state.ResumeTiming();
        regGetValue(HKEY_LOCAL_MACHINE, keyPath(1), "Value0", &value);
    }
}
BENCHMARK(BM_FirstLoadAfterChange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
