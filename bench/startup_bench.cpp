// Time from starting the application process to the first frame of its window, warm (the
// binary, its libraries and the prefix are in the page cache after a first, unmeasured start),
// and its peak memory over its first seconds, on a fresh prefix and on the hostile inputs a
// damaged machine or a misbehaving server can hand it: a preferences file written with a
// byte-order mark, a registry key 40,000 components deep, Steam files of 1 GiB and 50 MB, and a
// backend that answers with 20 MB, with an endless body or one byte every two seconds.
// The application prints "first-frame" and quits when STELO_EXIT_ON_FIRST_FRAME is set.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// childEnvironment copies every entry of the benchmark's own environment from this list, so the
// application inherits it before the additions.
extern char **environ;

namespace {

namespace fs = std::filesystem;

// peakMegabytes lets the application run this long before ending it, so the peak covers start-up
// plus whatever work follows within 6 s.
constexpr int kRunSecondsForMemory = 6;

// The values are the benchmark's argument: BM_Startup's DenseRange runs each one from freshPrefix
// to drippedReply, so a new input belongs inside that range. The last three are served by
// HostileBackend; the others change files in the prefix.
enum class Input {
    freshPrefix,
    bomPreferences,
    deepRegistryKey,
    hugeManifest,
    hugeLibraryList,
    hugeReply,
    endlessReply,
    drippedReply
};

// A unique folder made by mkdtemp that serves as WINEPREFIX for one input's starts. The destructor
// removes the whole tree and ignores errors through the error_code, so it never throws.
struct Prefix {
    Prefix() {
        char pattern[] = "/tmp/stelo-startup-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Prefix() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

void writeFile(const fs::path &path, const std::string &content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Truncating an empty file up to size makes it read as size zero bytes without taking disk space.
// For example, 1 << 30 gives 1 GiB and 50 << 20 gives 50 MiB.
void writeSparseFile(const fs::path &path, off_t size) {
    writeFile(path, {});
    if (truncate(path.c_str(), size) != 0) {
        std::perror("truncate");
    }
}

// A Steam install with one ordinary game beside the damaged file.
void writeSteam(const fs::path &prefix, bool hugeManifest, bool hugeLibraryList) {
    // user.reg is truncated and rewritten with a SteamPath that points at this install. That lets
    // the scanner find it and the ordinary appmanifest_10 game beside the damaged file.
    const fs::path steam = prefix / "drive_c/Program Files (x86)/Steam";
    writeFile(prefix / "user.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Valve\\\\Steam] 1700000000\n"
                                   "\"SteamPath\"=\"c:/program files (x86)/steam\"\n");
    writeFile(steam / "steam.exe", "MZ");
    writeFile(steam / "steamapps/appmanifest_10.acf",
              "\"AppState\"\n{\n\t\"appid\"\t\t\"10\"\n\t\"name\"\t\t\"Ordinary\"\n"
              "\t\"installdir\"\t\t\"Ordinary\"\n}\n");
    fs::create_directories(steam / "steamapps/common/Ordinary");
    if (hugeManifest) {
        writeSparseFile(steam / "steamapps/appmanifest_20.acf", off_t{1} << 30);
    }
    if (hugeLibraryList) {
        writeSparseFile(steam / "steamapps/libraryfolders.vdf", off_t{50} << 20);
    } else {
        writeFile(
            steam / "steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
            "\t}\n}\n");
    }
}

// Each "\\\\k" puts two backslashes in the file, the registry text's escaped separator, so the
// loop gives one key of 40,001 components. It replaces any user.reg the first start wrote.
void writeDeepRegistryKey(const fs::path &prefix) {
    std::string key = "Software";
    for (int i = 0; i < 40000; ++i) {
        key += "\\\\k";
    }
    writeFile(prefix / "user.reg", "WINE REGISTRY Version 2\n\n[" + key + "] 1700000000\n\"v\"=\"x\"\n");
}

// The preferences file the first start wrote, rewritten with a byte-order mark before it.
void addByteOrderMark(const fs::path &prefix) {
    // This relies on the unmeasured first start having written the file. The first match is
    // rewritten; if none exists, the prefix stays unchanged.
    for (const auto &entry : fs::recursive_directory_iterator(prefix)) {
        if (entry.path().filename() == "shared_preferences.json") {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            writeFile(entry.path(), "\xEF\xBB\xBF" + content);
            return;
        }
    }
}

// Answers every request on the backend's loopback port the way a broken server would.
class HostileBackend {
public:
    explicit HostileBackend(Input input)
        : m_input(input) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        // SO_REUSEADDR lets the next input's backend bind the port while the previous one's closed
        // connections are still in TIME_WAIT.
        setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(STELO_DEVBACKEND_PORT);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // If bind or listen fails, no accept thread starts and listening() returns false.
        // BM_Startup treats that as an error only for the three server inputs.
        if (bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(m_socket, 16) != 0) {
            close(m_socket);
            m_socket = -1;
            return;
        }
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~HostileBackend() {
        // m_stop is set before the joins so that the accept loop and every answer leave within
        // about 100 ms. The acceptor is joined first because it appends to m_connections, so the
        // vector is walked only after nothing else can change it.
        m_stop = true;
        if (m_acceptor.joinable()) {
            m_acceptor.join();
        }
        for (std::thread &connection : m_connections) {
            connection.join();
        }
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    bool listening() const { return m_socket >= 0; }

private:
    void acceptLoop() {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            // The 100 ms timeout lets the loop notice m_stop even when no client connects.
            if (poll(&waiting, 1, 100) == 1) {
                const int client = accept(m_socket, nullptr, nullptr);
                if (client >= 0) {
                    m_connections.emplace_back([this, client] { answer(client); });
                }
            }
        }
    }

    bool send(int client, const std::string &bytes) const {
        // MSG_NOSIGNAL turns a client that closed its connection into a failed send instead of a
        // SIGPIPE that would end the benchmark. A partial send also counts as failure and stops
        // the reply loops.
        return ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    void answer(int client) const {
        char request[4096];
        (void)recv(client, request, sizeof request, 0);
        const std::string block(64 * 1024, ' ');
        if (m_input == Input::hugeReply) {
            // 20 MiB in 64 KiB blocks: 20,971,520 / 65,536 = 320 blocks, announced as
            // Content-Length 20,971,520.
            const int blocks = 20 * 1024 * 1024 / static_cast<int>(block.size());
            bool open = send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                         std::to_string(blocks * block.size()) + "\r\n\r\n");
            for (int i = 0; open && i < blocks && !m_stop; ++i) {
                open = send(client, block);
            }
        } else if (m_input == Input::endlessReply) {
            bool open = send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                     "Transfer-Encoding: chunked\r\n\r\n");
            char size[32];
            // Chunk sizes are hexadecimal, so 65,536 is written as "10000\r\n". No closing
            // zero-size chunk is ever sent, so the body has no end.
            std::snprintf(size, sizeof size, "%zx\r\n", block.size());
            while (open && !m_stop) {
                open = send(client, size + block + "\r\n");
            }
        } else {
            bool open = send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                     "Content-Length: 1000000\r\n\r\n");
            while (open && !m_stop) {
                open = send(client, " ");
                for (int i = 0; i < 20 && !m_stop; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        }
        close(client);
    }

    Input m_input;
    int m_socket = -1;
    std::atomic_bool m_stop = false;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

std::vector<std::string> childEnvironment(const std::string &prefix, bool exitOnFirstFrame) {
    std::vector<std::string> env;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    env.push_back("WINEPREFIX=" + prefix);
    if (exitOnFirstFrame) {
        env.push_back("STELO_EXIT_ON_FIRST_FRAME=1");
    }
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
        // Without a display and without a chosen platform, the offscreen platform lets the
        // application start headless.
        env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    return env;
}

struct Child {
    // A pid of 0 marks a failed spawn; callers check it before using output.
    pid_t pid = 0;
    int output = -1;
};

Child spawnApplication(const std::vector<std::string> &env) {
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end, the read end is closed, and stderr goes
    // to /dev/null. Only the application's stdout lines reach the reader.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> envp;
    for (const std::string &entry : env) {
        // The pointers borrow env's strings, so env must outlive posix_spawn.
        envp.push_back(const_cast<char *>(entry.c_str()));
    }
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(STELO_APP_BINARY), nullptr};
    Child child;
    const int spawned = posix_spawn(&child.pid, STELO_APP_BINARY, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end, so reading sees end of file once the child
    // exits.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    child.output = out[0];
    return child;
}

// Starts the application and returns the seconds until it reports its first frame; -1 on failure.
double secondsToFirstFrame(const std::vector<std::string> &env) {
    // The clock starts before the spawn, so process creation counts in the measured time.
    const auto start = std::chrono::steady_clock::now();
    const Child child = spawnApplication(env);
    if (child.pid == 0) {
        return -1;
    }
    double seconds = -1;
    FILE *lines = fdopen(child.output, "r");
    char buffer[4096];
    // If the child exits without printing first-frame, fgets hits end of file and the result stays
    // -1.
    while (std::fgets(buffer, sizeof buffer, lines) != nullptr) {
        if (std::strncmp(buffer, "first-frame", 11) == 0) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    std::fclose(lines);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return seconds;
}

// Lets the application run for a few seconds, ends it and returns its peak resident memory in MB.
double peakMegabytes(const std::vector<std::string> &env) {
    const Child child = spawnApplication(env);
    if (child.pid == 0) {
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(kRunSecondsForMemory));
    // The child runs without STELO_EXIT_ON_FIRST_FRAME, so it is ended with SIGTERM. wait4 then
    // reaps it and returns its resource usage.
    kill(child.pid, SIGTERM);
    close(child.output);
    int status = 0;
    rusage usage{};
    wait4(child.pid, &status, 0, &usage);
    // On Linux ru_maxrss is in kilobytes; 204,800 becomes 200 MB.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void prepare(Input input, const fs::path &prefix) {
    switch (input) {
    case Input::bomPreferences:
        addByteOrderMark(prefix);
        break;
    case Input::deepRegistryKey:
        writeDeepRegistryKey(prefix);
        break;
    case Input::hugeManifest:
        writeSteam(prefix, true, false);
        break;
    case Input::hugeLibraryList:
        writeSteam(prefix, false, true);
        break;
    default:
        break;
    }
}

void BM_Startup(benchmark::State &state) {
    // The benchmark argument becomes an Input value, from 0 for freshPrefix to 7 for drippedReply.
    const auto input = static_cast<Input>(state.range(0));
    const bool needsServer =
        input == Input::hugeReply || input == Input::endlessReply || input == Input::drippedReply;
    HostileBackend backend(needsServer ? input : Input::freshPrefix);
    if (needsServer && !backend.listening()) {
        state.SkipWithError("the backend's port is taken (is the local backend running?)");
        return;
    }
    const Prefix prefix;
    const std::vector<std::string> env = childEnvironment(prefix.path, true);
    // An unmeasured first start fills the fresh prefix and warms the page cache. Only after it
    // does prepare damage the prefix, so every measured start sees the same damaged one.
    if (secondsToFirstFrame(env) < 0) {
        state.SkipWithError("the application did not show a frame");
        return;
    }
    prepare(input, prefix.path);
    for (auto _ : state) {
        const double seconds = secondsToFirstFrame(env);
        if (seconds < 0) {
            state.SkipWithError("the application did not show a frame");
            return;
        }
        // With UseManualTime, this spawn-to-first-frame time is the reported time rather than the
        // loop's wall time.
        state.SetIterationTime(seconds);
    }
    // Measured once after the timed starts, on the same prepared prefix and with the backend still
    // answering.
    state.counters["peak_MB"] = peakMegabytes(childEnvironment(prefix.path, false));
}

// Each of the 8 inputs gets exactly 5 measured starts, plus its warm-up start and one memory run.
BENCHMARK(BM_Startup)
    ->ArgName("input")
    ->DenseRange(static_cast<int>(Input::freshPrefix), static_cast<int>(Input::drippedReply))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
