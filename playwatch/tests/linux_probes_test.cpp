// The real probes: process names from a /proc tree (a fixture, and the machine's own with
// processes started for the test) and Steam's "Running" value from the prefix's user.reg.

#include "game_monitor.h"
#include "game_state.h"
#include "linux_probes.h"
#include "monitor_fakes.h"
#include "process_list.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

namespace playwatch::test {
namespace {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;
using stelo::win32::test::ScratchDir;

struct FakeProcess {
    int pid;
    std::string cmdline;            // written as is, NULs included
    std::optional<std::string> exe; // target of the exe link
    std::optional<std::string> comm;
};

using namespace std::string_literals;

const FakeProcess kProcesses[] = {
    {1, "/sbin/init\0splash\0"s, "/usr/lib/systemd/systemd", "systemd\n"},
    // Wine shows a Windows program by its Windows path; comm is cut to 15 characters.
    {310, "C:\\Program Files\\Epic Games\\Launcher\\EpicGamesLauncher.exe\0-silent\0"s,
     "/usr/bin/wine64-preloader", "EpicGamesLaunch\n"},
    {420, "Z:\\games\\Fortune\\Fortune Ünï.exe\0"s, std::nullopt, "Fortune Ünï.ex\n"},
    // Empty cmdline (a zombie or a kernel thread): the exe link, else comm.
    {500, "", "/opt/vortia/Vortia.exe", "Vortia.exe\n"},
    {600, "", std::nullopt, "kworker/0:1\n"},
    // Two processes of the same name: the lower id is the first in the list.
    {910, "/usr/bin/game.exe\0"s, std::nullopt, std::nullopt},
    {77, "./Game.exe\0"s, std::nullopt, std::nullopt},
};

void writeProcTree(const ScratchDir &dir) {
    for (const auto &process : kProcesses) {
        const std::string folder = "sysroot/proc/" + std::to_string(process.pid);
        dir.write(folder + "/cmdline", process.cmdline);
        if (process.exe) {
            std::filesystem::create_symlink(*process.exe, dir.root() / folder / "exe");
        }
        if (process.comm) {
            dir.write(folder + "/comm", *process.comm);
        }
    }
    dir.write("sysroot/proc/self/cmdline", "not a process id");
    dir.write("sysroot/proc/cpuinfo", "processor : 0\n");
    std::filesystem::create_directories(dir.root() / "sysroot/proc/4x2");
}

TEST(ProcessList, FindsProcessesByTheNameWindowsWouldShow) {
    ScratchDir dir;
    writeProcTree(dir);
    const auto list = ProcessList::read(dir.root() / "sysroot/proc");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->entries().size(), std::size(kProcesses));

    const std::pair<std::u16string, int32_t> cases[] = {
        {u"EpicGamesLauncher.exe", 310},
        {u"epicgameslauncher.EXE", 310},
        {u"EpicGamesLaunch", 0},
        {u"fortune ÜNÏ.exe", 420},
        {u"Vortia.exe", 500},
        {u"kworker/0:1", 600},
        {u"0:1", 0},
        {u"GAME.EXE", 77},
        {u"init", 1},
        {u"wine64-preloader", 0},
        {u"", 0},
        {u"missing.exe", 0},
    };
    for (const auto &[name, pid] : cases) {
        EXPECT_EQ(list->findProcessId(name), pid) << stelo::win32::utf16ToUtf8(name);
    }
}

TEST(ProcessList, UnreadableTreeIsNoList) {
    ScratchDir dir;
    EXPECT_FALSE(ProcessList::read(dir.root() / "sysroot/proc"));

    LinuxProbes probes;
    probes.beginTick();
    EXPECT_EQ(probes.findProcessId(u"Steam.exe"), std::nullopt);
    EXPECT_EQ(probes.findProcessId(u""), 0) << "an empty name matches nothing, whatever the list";
}

TEST(ProcessList, BaseNameSplitsAtBothSeparators) {
    EXPECT_EQ(baseName("C:\\Games\\x/y\\Game.exe"), "Game.exe");
    EXPECT_EQ(baseName("/usr/bin/sleep"), "sleep");
    EXPECT_EQ(baseName("plain"), "plain");
    EXPECT_EQ(baseName("ends/"), "");
}

// Starts a copy of a harmless program under another file name and argv[0]; stops it when it goes.
class SpawnedProcess {
public:
    SpawnedProcess(const std::filesystem::path &copy, const std::string &argv0) {
        const std::filesystem::path program =
            std::filesystem::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep";
        std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
        std::string first = argv0;
        std::string seconds = "60";
        char *argv[] = {first.data(), seconds.data(), nullptr};
        m_status = posix_spawn(&m_pid, copy.c_str(), nullptr, nullptr, argv, environ);
    }
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;
    ~SpawnedProcess() { stop(); }

    bool started() const { return m_status == 0; }
    int32_t pid() const { return m_pid; }
    void stop() {
        if (m_status == 0 && m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

private:
    pid_t m_pid = 0;
    int m_status = -1;
};

TEST(LinuxProbes, FindsRealProcessesOfThisMachine) {
    ScratchDir dir;
    dir.unsetEnv("STELO_SYSROOT");
    // Names no other test's programs have: the real-Wine tests run a launcher and a game beside.
    SpawnedProcess launcher(dir.root() / "ProbeTestLauncher.exe",
                            (dir.root() / "ProbeTestLauncher.exe").string());
    SpawnedProcess game(dir.root() / "ProbeTestGame.EXE", "C:\\Games\\Fortune\\ProbeTestGame.EXE");
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(game.started());

    LinuxProbes probes;
    probes.beginTick();
    EXPECT_EQ(probes.findProcessId(u"ProbeTestLauncher.exe"), launcher.pid());
    EXPECT_EQ(probes.findProcessId(u"probetestgame.exe"), game.pid());

    const int32_t gamePid = game.pid();
    game.stop();
    EXPECT_EQ(probes.findProcessId(u"probetestgame.exe"), gamePid) << "a tick keeps the list it read";
    probes.beginTick();
    EXPECT_EQ(probes.findProcessId(u"probetestgame.exe"), 0);
    EXPECT_EQ(probes.findProcessId(u"ProbeTestLauncher.exe"), launcher.pid());
}

std::string userReg(const char *running) {
    return std::string("WINE REGISTRY Version 2\n"
                       ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
                       "[Software\\\\Valve\\\\Steam\\\\Apps\\\\570] 1700000000\n") +
           running + "\n";
}

// Replaced as Wine saves a hive: a new file renamed over the old one.
void saveUserReg(const ScratchDir &dir, const std::string &content) {
    dir.write("user.reg.new", content);
    std::filesystem::rename(dir.root() / "user.reg.new", dir.root() / "user.reg");
}

TEST(LinuxProbes, ReadsTheRunningValueAsWindowsReadsADword) {
    ScratchDir dir;
    LinuxProbes probes;
    const std::string key = "Software\\Valve\\Steam\\Apps\\570";
    struct Case {
        const char *value;
        long open;
        long query;
        uint32_t running;
    };
    const Case cases[] = {
        {"\"Running\"=dword:00000001", 0, 0, 1}, {"\"running\"=dword:00000000", 0, 0, 0},
        {"\"Running\"=dword:00000007", 0, 0, 7}, {"\"Running\"=hex:01,00", 0, 0, 1},
        {"\"Running\"=\"a text\"", 0, 234, 0},   {"\"Other\"=dword:00000001", 0, 2, 0},
    };
    for (const auto &c : cases) {
        saveUserReg(dir, userReg(c.value));
        const RegistryDword reading = probes.readCurrentUserDword(key, "Running");
        EXPECT_EQ(reading.openStatus, c.open) << c.value;
        EXPECT_EQ(reading.queryStatus, c.query) << c.value;
        EXPECT_EQ(reading.value, c.running) << c.value;
    }
    EXPECT_EQ(probes.readCurrentUserDword("Software\\Valve\\Steam\\Apps\\440", "Running").openStatus, 2);
}

// A Steam game followed through the real probes: Steam's process in a /proc fixture, the
// "Running" value switched in user.reg between ticks.
TEST(LinuxProbes, SteamGameFollowsTheRunningValueOfUserReg) {
    ScratchDir dir;
    dir.write("sysroot/proc/4321/cmdline", "C:\\Program Files (x86)\\Steam\\steam.exe\0-silent\0"s);
    saveUserReg(dir, userReg("\"Running\"=dword:00000001"));
    TraceCapture traces;
    auto clock = std::make_shared<FakeClock>();
    auto sinks = std::make_shared<EventSinkSlot>();
    GameMonitor monitor(sinks, std::make_shared<LinuxProbes>(), clock, {.manualTicks = true});
    ASSERT_TRUE(
        monitor.AddGame(EncodableMap{{"platform", int32_t{1}}, {"gameId", "steam_570"}, {"exeName", ""}}));

    const auto stateAfterTickAt = [&](int seconds, const char *running) {
        if (running) {
            saveUserReg(dir, userReg(running));
        }
        clock->set(std::chrono::seconds(seconds));
        monitor.RunTick();
        const EncodableValue statuses = monitor.BuildStatusMap();
        const EncodableValue *entry = statuses.find(EncodableValue("steam_570"));
        return entry ? *entry->find(EncodableValue("state"))->getIf<int32_t>() : -1;
    };
    EXPECT_EQ(stateAfterTickAt(0, nullptr), PLATFORM_RUNNING);
    EXPECT_EQ(stateAfterTickAt(1, nullptr), GAME_STARTING);
    EXPECT_EQ(stateAfterTickAt(2, "\"Running\"=dword:00000000"), GAME_STARTING);
    EXPECT_EQ(stateAfterTickAt(3, "\"Running\"=dword:00000001"), GAME_STARTING);
    EXPECT_EQ(stateAfterTickAt(4, nullptr), GAME_STARTING);
    EXPECT_EQ(stateAfterTickAt(5, nullptr), GAME_STARTING);
    EXPECT_EQ(stateAfterTickAt(6, nullptr), GAME_RUNNING);
    EXPECT_EQ(stateAfterTickAt(100, "\"Running\"=dword:00000000"), GAME_RUNNING);
    EXPECT_EQ(stateAfterTickAt(101, "\"Running\"=dword:00000001"), GAME_RUNNING);
    EXPECT_EQ(stateAfterTickAt(102, "\"Running\"=dword:00000000"), GAME_RUNNING);
    EXPECT_EQ(stateAfterTickAt(103, nullptr), GAME_RUNNING);
    EXPECT_EQ(stateAfterTickAt(104, nullptr), GAME_EXITED);
    EXPECT_NE(traces.text().find("Steam game 570 running=1 runningCount=3 notRunningCount=0 gameState=3 "
                                 "currentRunning=true\n"),
              std::string::npos);
}

} // namespace
} // namespace playwatch::test
