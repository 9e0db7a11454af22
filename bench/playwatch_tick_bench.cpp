// The game monitor's idle cost: one tick with 10 registered games (4 Steam games read from
// user.reg, 3 Epic and 3 Vortia games found in the process list) among 500 processes. The /proc
// tree is a fixture shaped like a desktop's: programs with paths, Wine programs with Windows
// paths, and kernel threads, which have no command line. A second run uses this machine's /proc.
// Each tick is timed beside reading the same /proc entries raw: listing the folder and reading
// every process's command line, or its executable link and name where the command line is empty.

#include "game_monitor.h"
#include "game_state.h"
#include "linux_probes.h"
#include "paired_timer.h"
#include "trace.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace playwatch;
using stelo::bench::PairedTimer;
using stelo::engine::EncodableMap;

constexpr int kProcesses = 500;

class SteppedClock final : public MonitorClock {
public:
    time_point now() const override { return m_now; }
    void advance() { m_now += std::chrono::seconds(1); }

private:
    time_point m_now = time_point(std::chrono::hours(1000));
};

void writeFile(const std::filesystem::path &path, const std::string &content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A prefix whose user.reg holds the Steam games, and a sysroot whose /proc holds 500 processes.
struct Machine {
    Machine() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stelo-playwatch-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        ::setenv("WINEPREFIX", root.c_str(), 1);
        std::string userReg =
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n";
        for (int app = 0; app < 4; ++app) {
            userReg += "[Software\\\\Valve\\\\Steam\\\\Apps\\\\" + std::to_string(1000 + app) +
                       "] 1700000000\n\"Running\"=dword:00000001\n\"Updating\"=dword:00000000\n\n";
        }
        writeFile(root / "user.reg", userReg);

        const auto proc = root / "sysroot/proc";
        for (int i = 0; i < kProcesses; ++i) {
            const auto dir = proc / std::to_string(1000 + i);
            std::filesystem::create_directories(dir);
            if (i % 5 == 0) { // kernel thread
                writeFile(dir / "cmdline", "");
                writeFile(dir / "comm", "kworker/" + std::to_string(i) + ":0\n");
            } else if (i % 5 == 1) { // Wine program
                writeFile(dir / "cmdline", "C:\\windows\\system32\\svchost" + std::to_string(i) + ".exe" +
                                               std::string("\0-k\0", 4));
            } else {
                writeFile(dir / "cmdline",
                          "/usr/lib/program" + std::to_string(i) + std::string("\0--flag\0", 8));
            }
        }
        const std::pair<int, std::string> named[] = {
            {9000, "C:\\Program Files (x86)\\Steam\\steam.exe"},
            {9001, "C:\\Program Files\\Epic Games\\Launcher\\EpicGamesLauncher.exe"},
            {9002, "C:\\Program Files\\Vortia\\Vortia.exe"},
        };
        for (const auto &[pid, argv0] : named) {
            writeFile(proc / std::to_string(pid) / "cmdline", argv0 + '\0');
        }
        for (int game = 0; game < 6; ++game) {
            writeFile(proc / std::to_string(9100 + game) / "cmdline",
                      "Z:\\games\\Game" + std::to_string(game) + "\\Game" + std::to_string(game) + ".exe" +
                          '\0');
        }
        ::setenv("STELO_SYSROOT", (root / "sysroot").c_str(), 1);
        traceSink = std::fopen("/dev/null", "w");
        setTraceFiles(traceSink, traceSink);
    }
    ~Machine() {
        setTraceFiles(nullptr, nullptr);
        std::fclose(traceSink);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::filesystem::path root;
    std::FILE *traceSink = nullptr;
};

// 10 games brought to GAME_RUNNING, so that every tick reads the registry or the process list
// for each of them.
std::unique_ptr<GameMonitor> runningMonitor(const std::shared_ptr<SteppedClock> &clock) {
    auto monitor =
        std::make_unique<GameMonitor>(std::make_shared<EventSinkSlot>(), std::make_shared<LinuxProbes>(),
                                      clock, MonitorSettings{.manualTicks = true});
    for (int app = 0; app < 4; ++app) {
        monitor->AddGame(EncodableMap{{"platform", int32_t{PLATFORM_STEAM}},
                                      {"gameId", "steam_" + std::to_string(1000 + app)},
                                      {"exeName", ""}});
    }
    for (int game = 0; game < 6; ++game) {
        const int32_t platform = game < 3 ? PLATFORM_EPIC : PLATFORM_VORTIA;
        monitor->AddGame(EncodableMap{{"platform", platform},
                                      {"gameId", "game_" + std::to_string(game)},
                                      {"exeName", "game" + std::to_string(game) + ".EXE"}});
    }
    for (int tick = 0; tick < 10; ++tick) {
        monitor->RunTick();
        clock->advance();
    }
    return monitor;
}

// The bytes of the file at path below dirFd, up to the buffer's size; 0 when it cannot be read.
ssize_t readRaw(int dirFd, const std::string &path, std::array<char, 4096> &buffer) {
    const int fd = ::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const ssize_t size = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    return size;
}

// The /proc entries a tick reads, read with nothing else done. The number of bytes read.
std::size_t readProcRaw(const std::filesystem::path &procDir) {
    DIR *dir = ::opendir(procDir.c_str());
    if (dir == nullptr) {
        return 0;
    }
    const int procFd = ::dirfd(dir);
    std::array<char, 4096> buffer{};
    std::size_t total = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        const std::string pid = entry->d_name;
        ssize_t size = readRaw(procFd, pid + "/cmdline", buffer);
        if (size <= 0) {
            size = ::readlinkat(procFd, (pid + "/exe").c_str(), buffer.data(), buffer.size());
        }
        if (size <= 0) {
            size = readRaw(procFd, pid + "/comm", buffer);
        }
        total += static_cast<std::size_t>(std::max<ssize_t>(size, 0));
    }
    ::closedir(dir);
    return total;
}

void tickLoop(benchmark::State &state, GameMonitor &monitor, SteppedClock *clock,
              const std::filesystem::path &procDir) {
    PairedTimer timer(state);
    for (auto _ : state) {
        timer.work([&] { benchmark::DoNotOptimize(monitor.RunTick()); });
        if (clock) {
            clock->advance();
        }
        timer.baseline([&] { benchmark::DoNotOptimize(readProcRaw(procDir)); });
    }
}

void BM_TickTenGames500Processes(benchmark::State &state) {
    const Machine machine;
    auto clock = std::make_shared<SteppedClock>();
    auto monitor = runningMonitor(clock);
    const auto statuses = monitor->BuildStatusMap();
    int running = 0;
    for (const auto &entry : std::get<EncodableMap>(statuses)) {
        running += *entry.second.find("state")->getIf<int32_t>() == GAME_RUNNING ? 1 : 0;
    }
    if (running != 10) {
        state.SkipWithError("the games did not all reach GAME_RUNNING");
        return;
    }
    tickLoop(state, *monitor, clock.get(), machine.root / "sysroot/proc");
}
BENCHMARK(BM_TickTenGames500Processes)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The same games against the machine this runs on (its own process count), where no launcher
// runs: every tick reads the process list for the games that wait for their launcher. The clock
// stands still, so that they never time out.
void BM_TickTenGamesThisMachine(benchmark::State &state) {
    const Machine machine;
    ::unsetenv("STELO_SYSROOT");
    auto clock = std::make_shared<SteppedClock>();
    auto monitor =
        std::make_unique<GameMonitor>(std::make_shared<EventSinkSlot>(), std::make_shared<LinuxProbes>(),
                                      clock, MonitorSettings{.manualTicks = true});
    for (int game = 0; game < 10; ++game) {
        monitor->AddGame(EncodableMap{{"platform", int32_t{PLATFORM_EPIC}},
                                      {"gameId", "game_" + std::to_string(game)},
                                      {"exeName", "game" + std::to_string(game) + ".EXE"}});
    }
    tickLoop(state, *monitor, nullptr, "/proc");
    if (std::get<EncodableMap>(monitor->BuildStatusMap()).size() != 10) {
        state.SkipWithError("games left the registry");
    }
    state.counters["processes"] = static_cast<double>(
        std::distance(std::filesystem::directory_iterator("/proc"), std::filesystem::directory_iterator{}));
}
BENCHMARK(BM_TickTenGamesThisMachine)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
