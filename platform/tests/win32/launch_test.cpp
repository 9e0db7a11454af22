/*
 * Tests process launching, with small shell scripts standing in for the programs: a recorder of
 * its working folder and arguments, an opener held until a file appears, and a lister of its open
 * files. openWithOpener runs the program named by STELO_OPENER, or xdg-open when that is unset or
 * empty, passing the target as one argument with no shell. It reports failure on a non-zero exit
 * status, on a program that is missing, or when its time limit passes. startDetached runs an
 * argument vector in a given folder, and neither way of starting hands on this process's open
 * files. splitCommandLine is checked against the quoting rules of the Windows runtime.
 */
#include "scratch_dir.h"
#include "support/open_descriptors.h"

#include "win32/launch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace stelo::win32 {
namespace {

using namespace std::chrono_literals;

// A stand-in program that writes its working folder and arguments, one per line, to
// $RECORD_FILE (renamed into place when complete) and exits with $FAKE_STATUS.
const char *const kRecorder = "#!/bin/sh\n"
                              "pwd > \"$RECORD_FILE.part\"\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD_FILE.part\"; done\n"
                              "mv \"$RECORD_FILE.part\" \"$RECORD_FILE\"\n"
                              "exit ${FAKE_STATUS:-0}\n";

// A stand-in opener that runs until $RELEASE_FILE exists (a minute at most), then writes
// $ENDED_FILE.
const char *const kHeldOpener =
    "#!/bin/sh\n"
    "i=0\n"
    "while [ ! -e \"$RELEASE_FILE\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
    "touch \"$ENDED_FILE\"\n";

// A stand-in program that writes the device and inode of each file it holds open, one per line,
// to $RECORD_FILE.
const char *const kDescriptorLister = "#!/bin/sh\n"
                                      "stat -L -c '%d %i' /proc/$$/fd/* > \"$RECORD_FILE.part\"\n"
                                      "mv \"$RECORD_FILE.part\" \"$RECORD_FILE\"\n";

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file is written without execute permission, so the chmod that follows is needed
        // before it can run.
        m_recorder = m_dir.write("bin/recorder", kRecorder);
        ::chmod(m_recorder.c_str(), 0755);
        m_record = m_dir.root() / "record.txt";
        m_dir.setEnv("RECORD_FILE", m_record.string());
        // From here on, openWithOpener runs the recorder instead of a real opener.
        m_dir.setEnv("STELO_OPENER", m_recorder.string());
        // With the variable unset, the recorder exits with status 0.
        m_dir.unsetEnv("FAKE_STATUS");
    }

    // The recorded lines: the working folder, then the arguments.
    std::vector<std::string> recorded(std::chrono::milliseconds wait = 0ms) const {
        // The result is ignored: if the file never appears, the stream fails to open and the list
        // comes back empty.
        appears(m_record, wait);
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Whether a program has written the file, waiting for it at most wait.
    static bool appears(const std::filesystem::path &file, std::chrono::milliseconds wait) {
        // With the default wait of 0, the loop never sleeps and the file is checked once.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return std::filesystem::exists(file);
    }

    test::ScratchDir m_dir;
    std::filesystem::path m_recorder;
    std::filesystem::path m_record;
};

TEST_F(LaunchTest, TheOpenerGetsTheTargetAsOneArgumentWithoutAShell) {
    // The URI below carries shell syntax that would create this file if any shell interpreted it.
    const auto trap = m_dir.root() / "x";
    const std::string uri =
        "steam://rungameid/440;$(touch " + trap.string() + ")`touch " + trap.string() + "` & |";
    EXPECT_TRUE(openWithOpener(uri, 10s));
    // No wait is needed, since a true result means the recorder exited, and it renames its file
    // into place before it exits.
    const auto lines = recorded();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], uri);
    EXPECT_FALSE(std::filesystem::exists(trap));
}

TEST_F(LaunchTest, TheOpenerMustStartAndSucceedInTime) {
    m_dir.setEnv("FAKE_STATUS", "3");
    EXPECT_FALSE(openWithOpener("https://example.invalid/", 10s));

    m_dir.setEnv("STELO_OPENER", (m_dir.root() / "bin" / "missing").string());
    EXPECT_FALSE(openWithOpener("https://example.invalid/", 10s));

    // The call gives up at its limit while the opener still runs.
    m_dir.setEnv("RELEASE_FILE", (m_dir.root() / "release").string());
    m_dir.setEnv("ENDED_FILE", (m_dir.root() / "ended").string());
    const auto slow = m_dir.write("bin/slow", kHeldOpener);
    ::chmod(slow.c_str(), 0755);
    m_dir.setEnv("STELO_OPENER", slow.string());
    // The limit is far shorter than the script's wait, so the call must give up while the opener
    // still runs.
    EXPECT_FALSE(openWithOpener("https://example.invalid/", 200ms));
    EXPECT_FALSE(std::filesystem::exists(m_dir.root() / "ended")) << "the call does not wait for the opener";
    m_dir.write("release", "");
    // The opener is still alive after the failed call, and it finishes once the release file
    // exists.
    EXPECT_TRUE(appears(m_dir.root() / "ended", 60s)) << "the opener left running ends in its own time";
}

TEST_F(LaunchTest, TheOpenerDefaultsToXdgOpen) {
    m_dir.unsetEnv("STELO_OPENER");
    EXPECT_EQ(openerProgram(), "xdg-open");
    m_dir.setEnv("STELO_OPENER", "");
    EXPECT_EQ(openerProgram(), "xdg-open");
}

TEST_F(LaunchTest, ProgramsStartWithAnArgumentVectorInTheirFolder) {
    const auto work = m_dir.root() / "work dir";
    std::filesystem::create_directories(work);
    // The space and the shell syntax must each arrive inside a single argument, exactly as given.
    ASSERT_TRUE(startDetached({m_recorder.string(), "/S", "a b", "$(touch x)"}, work.string()));
    EXPECT_EQ(recorded(10s), (std::vector<std::string>{work.string(), "/S", "a b", "$(touch x)"}));
    EXPECT_FALSE(std::filesystem::exists(work / "x"));

    EXPECT_FALSE(startDetached({m_recorder.string()}, (m_dir.root() / "no such folder").string()));
    const auto plain = m_dir.write("bin/not-executable", "#!/bin/sh\n");
    // Without chmod this script is not executable, so starting it fails.
    EXPECT_FALSE(startDetached({plain.string()}, {}));
    EXPECT_FALSE(startDetached({}, {}));
}

// Files this process opened the ordinary way, without close-on-exec, reach no program it starts,
// whichever way it is started; standard input is /dev/null.
TEST_F(LaunchTest, AStartedProgramHoldsNoneOfTheFilesItsStarterOpened) {
    const auto lister = m_dir.write("bin/lister", kDescriptorLister);
    ::chmod(lister.c_str(), 0755);
    m_dir.setEnv("STELO_OPENER", lister.string());
    // A plain open without O_CLOEXEC; the assertion below confirms that close-on-exec is off.
    const int plain = ::open(m_dir.write("plain.txt", "x").c_str(), O_RDONLY);
    std::FILE *const stream = std::fopen((m_dir.root() / "stream.txt").c_str(), "w");
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_GE(plain, 0);
    ASSERT_NE(stream, nullptr);
    ASSERT_FALSE(stelo::test::closesOnExec(plain));
    // Files are identified by device and inode, because the child may see them under other
    // descriptor numbers.
    const std::vector<stelo::test::OpenFile> ours{stelo::test::openFileOf(plain),
                                                  stelo::test::openFileOf(::fileno(stream)),
                                                  stelo::test::openFileOf(pipe[0])};

    const struct {
        const char *way;
        std::function<bool()> start;
    } ways[] = {
        {"detached",
         [&] {
             return startDetached({lister.string()}, {});
         }},
        {"opener",
         [] {
             // The lister ignores the URL and still writes the files it holds open.
             return openWithOpener("https://example.invalid/", 10s);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        // Removing the old record makes recorded wait for the file from this start, not reuse the
        // previous one.
        std::filesystem::remove(m_record);
        ASSERT_TRUE(way.start());
        const std::vector<std::string> lines = recorded(60s);
        std::vector<stelo::test::OpenFile> held;
        for (const std::string &line : lines) {
            stelo::test::OpenFile file;
            std::istringstream(line) >> file.device >> file.inode;
            held.push_back(file);
        }
        // Standard input of the started program must be /dev/null.
        EXPECT_NE(std::find(held.begin(), held.end(), stelo::test::openFileAt("/dev/null")), held.end());
        for (const stelo::test::OpenFile &file : ours) {
            EXPECT_EQ(std::find(held.begin(), held.end(), file), held.end()) << "inode " << file.inode;
        }
    }
    ::close(plain);
    std::fclose(stream);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST(SplitCommandLine, FollowsTheWindowsRuntimeRules) {
    struct Case {
        const char *params;
        std::vector<std::string> args;
    };
    // Backslashes stay literal unless a quote follows them. An even run before a quote is halved
    // and the quote toggles quoting (a\\"b c" gives a\b c). An odd run is halved, rounding down,
    // and yields a literal quote. Inside quotes, a doubled quote gives one literal quote, and an
    // unclosed quote runs to the end of the text.
    const std::vector<Case> cases = {
        {"", {}},
        {"   ", {}},
        {"/S", {"/S"}},
        {"  -a   b\tc ", {"-a", "b", "c"}},
        {R"("C:\Program Files\x" next)", {R"(C:\Program Files\x)", "next"}},
        {R"(a\\b)", {R"(a\\b)"}},
        {R"(a\"b)", {R"(a"b)"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"(a\\"b c")", {R"(a\b c)"}},
        {R"("a""b")", {R"(a"b)"}},
        {R"("")", {""}},
        {R"(x "unterminated rest)", {"x", "unterminated rest"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(splitCommandLine(c.params), c.args) << c.params;
    }
}

} // namespace
} // namespace stelo::win32
