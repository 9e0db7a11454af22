// Time from starting the application process to the first frame of its window, warm (the
// binary, its libraries and the prefix are in the page cache after a first, unmeasured start).
// The application prints "first-frame" and quits when STELO_EXIT_ON_FIRST_FRAME is set.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Prefix {
    Prefix() {
        char pattern[] = "/tmp/stelo-startup-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Prefix() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

std::vector<std::string> childEnvironment(const std::string &prefix) {
    std::vector<std::string> env;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    env.push_back("WINEPREFIX=" + prefix);
    env.push_back("STELO_EXIT_ON_FIRST_FRAME=1");
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    return env;
}

// Starts the application and returns the seconds until it reports its first frame; -1 on failure.
double secondsToFirstFrame(const std::vector<std::string> &env) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> envp;
    for (const std::string &entry : env) {
        envp.push_back(const_cast<char *>(entry.c_str()));
    }
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(STELO_APP_BINARY), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, STELO_APP_BINARY, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    double seconds = -1;
    FILE *lines = fdopen(out[0], "r");
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, lines) != nullptr) {
        if (std::strncmp(buffer, "first-frame", 11) == 0) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    std::fclose(lines);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

void BM_StartupToFirstFrame(benchmark::State &state) {
    const Prefix prefix;
    const std::vector<std::string> env = childEnvironment(prefix.path);
    if (secondsToFirstFrame(env) < 0) {
        state.SkipWithError("the application did not show a frame");
        return;
    }
    for (auto _ : state) {
        const double seconds = secondsToFirstFrame(env);
        if (seconds < 0) {
            state.SkipWithError("the application did not show a frame");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
