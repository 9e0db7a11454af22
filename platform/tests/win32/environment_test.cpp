#include "scratch_dir.h"

#include "win32/launch.h"
#include "win32/prefix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace stelo::win32 {
namespace {

constexpr int kReaders = 4;
constexpr int kAddedVariables = 1500;

// Adding a variable makes the C library move the environment to a larger array and free the
// old one, while workers resolve prefix paths and start programs from the environment.
TEST(EnvironmentTest, WorkersReadTheEnvironmentWhileVariablesAreAdded) {
    test::ScratchDir dir;
    const std::string prefix = dir.root().string();
    std::atomic<bool> writing{true};
    std::atomic<int> wrongReads{0};
    std::atomic<int> started{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            started.fetch_add(1);
            for (int i = 0; writing.load() || i < 50; ++i) {
                if (prefixRoot().string() != prefix) {
                    wrongReads.fetch_add(1);
                }
                if (r % 2 == 1) {
                    startDetached({"./no-such-program-" + std::to_string(r)}, {});
                }
            }
        });
    }
    while (started.load() < kReaders) {
        std::this_thread::yield();
    }
    for (int v = 0; v < kAddedVariables; ++v) {
        dir.setEnv("STELO_ADDED_" + std::to_string(v), std::to_string(v));
    }
    writing.store(false);
    for (auto &reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrongReads.load(), 0);
}

} // namespace
} // namespace stelo::win32
