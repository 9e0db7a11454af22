/*
 * Starts programs with posix_spawn from argument vectors: spawn builds the child's environment
 * under the environment lock, points its stdin at /dev/null and optionally changes its folder,
 * then runAndWait polls the child until a deadline or startDetached hands it to a background
 * reaper. The opener and Wine lookups read STELO_ variables and PATH, and splitCommandLine turns
 * Windows parameter text into argument vectors.
 */
#include "win32/launch.h"

#include "win32/environment.h"
#include "win32/spawn_parts.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

extern char **environ;

namespace stelo::win32 {
namespace {

// The process environment with the overrides in place of inherited entries of the same name;
// the caller holds the environment's lock.
std::vector<std::string> environmentWith(const EnvOverrides &overrides) {
    std::vector<std::string> entries;
    auto overridden = [&overrides](std::string_view entry) {
        // The name keeps its '=' so an override for PATH does not also replace PATHEXT; an entry
        // without '=' gets an empty name, which every override matches.
        const auto name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(overrides.begin(), overrides.end(),
                           [&name](const std::string &o) { return o.compare(0, name.size(), name) == 0; });
    };
    for (char **entry = environ; *entry; ++entry) {
        if (!overridden(*entry)) {
            entries.emplace_back(*entry);
        }
    }
    // Overrides follow the inherited entries that remain, in their given order; duplicates among
    // overrides are all kept.
    entries.insert(entries.end(), overrides.begin(), overrides.end());
    return entries;
}

// The pointers point into texts, which must outlive them; the trailing null ends the argv or envp
// array that spawning expects.
std::vector<char *> pointersTo(const std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    pointers.reserve(texts.size() + 1);
    for (const auto &text : texts) {
        pointers.push_back(const_cast<char *>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program; glibc reports a failed exec (missing file, no permission, bad working
// folder) as the result of posix_spawn, so a pid means the program is running. The environment
// stays locked until then: the entries are copied from it, and posix_spawnp looks the program
// up in its PATH.
std::optional<pid_t> spawn(const std::vector<std::string> &argv, const std::string &workingDir,
                           const EnvOverrides &env) {
    if (argv.empty() || argv.front().empty()) {
        return std::nullopt;
    }
    SpawnAttributes attributes;
    SpawnActions actions;
    // The child never reads the launcher's stdin.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!workingDir.empty()) {
        posix_spawn_file_actions_addchdir_np(actions.get(), workingDir.c_str());
    }
    const std::vector<char *> args = pointersTo(argv);
    const auto lock = lockEnvironment();
    const std::vector<std::string> environment = environmentWith(env);
    const std::vector<char *> envp = pointersTo(environment);
    pid_t pid = 0;
    // A nonzero result means no child exists, so there is nothing to reap.
    if (spawnProgram(pid, args[0], ProgramLookup::InPath, actions, attributes, args.data(), envp.data()) !=
        0) {
        return std::nullopt;
    }
    return pid;
}

// Collects the exit status of a child that nobody waits for, so it leaves no zombie.
void reapInBackground(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        // waitpid is retried only when a signal interrupts it; any other error ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

std::string openerProgram() {
    const auto opener = envValue("STELO_OPENER");
    return opener && !opener->empty() ? *opener : std::string("xdg-open");
}

bool openerOverridden() {
    const auto opener = envValue("STELO_OPENER");
    return opener && !opener->empty();
}

std::optional<std::string> wineProgram() {
    const auto wine = envValue("STELO_WINE");
    if (wine && !wine->empty()) {
        // A STELO_WINE value is returned without checking that it exists.
        return wine;
    }
    // PATH is searched in order, skipping empty entries: with /usr/local/bin::/usr/bin it checks
    // /usr/local/bin/wine, then /usr/bin/wine.
    const auto path = envValue("PATH");
    if (!path) {
        return std::nullopt;
    }
    std::string_view folders = *path;
    while (!folders.empty()) {
        const auto end = folders.find(':');
        const std::string_view folder = folders.substr(0, end);
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
        if (folder.empty()) {
            continue;
        }
        const std::string candidate = std::string(folder) + "/wine";
        std::error_code error;
        // The error_code overload keeps an unreadable folder from throwing; the candidate must be
        // a regular file this process may execute.
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool openWithOpener(const std::string &target, std::chrono::milliseconds limit) {
    return runAndWait({openerProgram(), target}, {}, limit);
}

bool runAndWait(const std::vector<std::string> &argv, const EnvOverrides &env,
                std::chrono::milliseconds limit) {
    const auto pid = spawn(argv, {}, env);
    if (!pid) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The poll interval doubles from 1 ms up to 20 ms (1, 2, 4, 8, 16, 20, 20), so a quick program
    // returns quickly without a busy loop.
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        int status = 0;
        const pid_t done = waitpid(*pid, &status, WNOHANG);
        // waitpid gives 0 while the child runs; a child killed by a signal is not WIFEXITED and
        // counts as a failure.
        if (done == *pid) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (done < 0 && errno != EINTR) {
            return false;
        }
        // At the deadline the child is not killed, only handed to the reaper.
        if (std::chrono::steady_clock::now() >= deadline) {
            reapInBackground(*pid);
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

bool startDetached(const std::vector<std::string> &argv, const std::string &workingDir,
                   const EnvOverrides &env) {
    const auto pid = spawn(argv, workingDir, env);
    if (!pid) {
        return false;
    }
    reapInBackground(*pid);
    return true;
}

std::vector<std::string> splitCommandLine(std::string_view params) {
    std::vector<std::string> args;
    std::string current;
    // inArgument is set by any non-blank character, quotes included, so a bare pair of quotes
    // yields an empty argument: a "" b gives a, an empty argument, and b.
    bool inArgument = false;
    bool inQuotes = false;
    std::size_t i = 0;
    while (i < params.size()) {
        const char c = params[i];
        if ((c == ' ' || c == '\t') && !inQuotes) {
            if (inArgument) {
                args.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            std::size_t backslashes = 0;
            // With c\"d one backslash precedes the quote, giving c"d; with x\\"y z" two
            // backslashes give one and the quote opens a group, giving x\y z.
            while (i < params.size() && params[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < params.size() && params[i] == '"') {
                // 2n backslashes and a quote: n backslashes, and the quote opens or closes;
                // 2n+1: n backslashes and a literal quote.
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current.push_back('"');
                    ++i;
                }
            } else {
                current.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            // Inside quotes a doubled quote adds one literal quote and the group stays open.
            if (inQuotes && i + 1 < params.size() && params[i + 1] == '"') {
                current.push_back('"');
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current.push_back(c);
        ++i;
    }
    if (inArgument) {
        args.push_back(std::move(current));
    }
    return args;
}

} // namespace stelo::win32
