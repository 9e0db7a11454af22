#include "scratch_dir.h"

#include "win32/folder_use.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace stelo::win32 {
namespace {

namespace fs = std::filesystem;

// A real process that sleeps until the test ends it: program started as argv0, in workingDir,
// holding openFile open when one is given. The constructor returns once the program runs.
class SleepingChild {
public:
    SleepingChild(const fs::path &program, const std::string &argv0, const fs::path &workingDir,
                  const fs::path &openFile = {}) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        const std::string programText = program.string();
        const std::string dirText = workingDir.string();
        const std::string fileText = openFile.string();
        const char *argv[] = {argv0.c_str(), "600", nullptr};
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::chdir(dirText.c_str()) != 0 || (!fileText.empty() && ::open(fileText.c_str(), O_RDONLY) < 0)) {
                ::_exit(127);
            }
            ::execv(programText.c_str(), const_cast<char *const *>(argv));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The pipe closes at the exec.
        char byte = 0;
        while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
    }
    SleepingChild(const SleepingChild &) = delete;
    SleepingChild &operator=(const SleepingChild &) = delete;
    ~SleepingChild() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

const fs::path kSleep = "/bin/sleep";

TEST(FolderUse, ARunningProcessUsesTheFolderItWorksIn) {
    test::ScratchDir dir;
    dir.unsetEnv("STELO_SYSROOT");
    // The prefix's C: drive holds the folder, so that a Windows path can name it.
    const fs::path folder = dir.root() / "drive_c" / "users" / "u" / "ota" / "installers" / "stelo-a1B2c3";
    const fs::path installer = dir.write("drive_c/users/u/ota/installers/stelo-a1B2c3/Setup.exe", "x");
    const fs::path copiedSleep = folder / "sleep";
    fs::copy_file(kSleep, copiedSleep);
    fs::permissions(copiedSleep, fs::perms::owner_all);
    const fs::path elsewhere = dir.root() / "elsewhere";
    fs::create_directories(elsewhere);

    const struct {
        const char *what;
        fs::path program;
        std::string argv0;
        fs::path workingDir;
        fs::path openFile;
        FolderUse expected;
    } cases[] = {
        {"working folder inside", kSleep, "sleep", folder, {}, FolderUse::inUse},
        {"executable inside", copiedSleep, "sleep", elsewhere, {}, FolderUse::inUse},
        {"argv[0] a host path inside", kSleep, installer.string(), elsewhere, {}, FolderUse::inUse},
        // Wine shows the Windows path of the program it runs, here in another case.
        {"argv[0] the Windows path Wine shows", kSleep, "C:\\users\\U\\ota\\installers\\stelo-a1B2c3\\setup.exe",
         elsewhere, {}, FolderUse::inUse},
        {"a file inside held open", kSleep, "sleep", elsewhere, installer, FolderUse::inUse},
        {"nothing inside", kSleep, "sleep", elsewhere, {}, FolderUse::unused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SleepingChild child(c.program, c.argv0, c.workingDir, c.openFile);
        EXPECT_EQ(foldersInUse({folder, elsewhere}).front(), c.expected);
    }
    // Without the process the folder is free; a path written with a trailing separator is the same.
    EXPECT_EQ(foldersInUse({folder / ""}), std::vector<FolderUse>{FolderUse::unused});
}

TEST(FolderUse, ProcessesThatCannotBeReadKeepTheFolderInDoubt) {
    test::ScratchDir dir;
    const fs::path folder = dir.root() / "copies" / "stelo-a1B2c3";
    const fs::path other = dir.root() / "copies" / "stelo-d4E5f6";
    fs::create_directories(folder);
    fs::create_directories(other);
    const std::vector<fs::path> both{folder, other};

    // No process list at all.
    EXPECT_EQ(foldersInUse(both), (std::vector<FolderUse>{FolderUse::unknown, FolderUse::unknown}));

    // A readable process inside the first folder.
    dir.write("sysroot/proc/100/cmdline", std::string("installer\0", 10));
    fs::create_symlink(folder / "setup.exe", dir.root() / "sysroot/proc/100/exe");
    dir.write("sysroot/proc/self", "not a process");
    EXPECT_EQ(foldersInUse(both), (std::vector<FolderUse>{FolderUse::inUse, FolderUse::unused}));

    // A process of this user that hides its executable (here a link that is none) may use the
    // folders unless it started before they were made.
    dir.write("sysroot/proc/200/cmdline", std::string("agent\0", 6));
    dir.write("sysroot/proc/200/exe", "");
    const struct {
        const char *what;
        const char *bootSeconds;
        const char *stat;
        FolderUse expected;
    } cases[] = {
        {"started long before", "1000", "200 (an (odd) name) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 250 0",
         FolderUse::unused},
        {"started after", "9000000000", "200 (agent) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 250 0",
         FolderUse::unknown},
        {"start unreadable", "1000", "200 (agent) S", FolderUse::unknown},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("sysroot/proc/stat", std::string("cpu 1 2 3\nbtime ") + c.bootSeconds + "\nprocesses 9\n");
        dir.write("sysroot/proc/200/stat", c.stat);
        EXPECT_EQ(foldersInUse(both), (std::vector<FolderUse>{FolderUse::inUse, c.expected}));
    }
}

} // namespace
} // namespace stelo::win32
