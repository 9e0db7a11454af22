#include "logbridge_fixture.h"
#include "support/open_descriptors.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace logbridge::test {
namespace {

const std::string kBuiltInConfigurationHead =
    "* GLOBAL:\n"
    "   FORMAT               =  \"%datetime %thread %level %msg\"\n"
    "   ENABLED              =  true\n"
    "   TO_FILE              =  true\n"
    "   TO_STANDARD_OUTPUT   =  true\n"
    "   SUBSECOND_PRECISION  =  6\n"
    "   PERFORMANCE_TRACKING =  true\n"
    "   MAX_LOG_FILE_SIZE    =  2097152 ## 2MB - Comment starts with two hashes (##)\n"
    "   LOG_FLUSH_THRESHOLD  =  100 ## Flush after every 1 logs\n"
    "   FILENAME             =  \"";

TEST(NativeLog, RegistrationPrintsTheBuiltInConfigurationAndLogsToTorrinLog) {
    TempPrefix prefix;
    RegisteredPlugin plugin;
    ASSERT_EQ(plugin.load.result, stelo::engine::PluginLoadResult::Loaded) << plugin.load.detail;
    const std::string base = prefix.documents().string();
    EXPECT_EQ(plugin.printed, "User: " + base + "\n" + "config: " + kBuiltInConfigurationHead + base +
                                  "/Torrin/log/logs/torrin.log\"\n\n");

    StdoutCapture capture;
    quillWrite()(2, "Net", "conn.cpp", 42, "connected");
    flushWithInfoRecords();
    const std::string printed = capture.finish();
    const std::regex record(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{6} \S+ INFO \[Net\] \[conn\.cpp:42\] connected\n)");
    EXPECT_TRUE(std::regex_search(readFile(prefix.logFile()), record)) << readFile(prefix.logFile());
    EXPECT_TRUE(std::regex_search(printed, record)) << "records also go to the standard output";
}

TEST(NativeLog, LevelsZeroToFiveWriteAndOthersWriteNothing) {
    TempPrefix prefix;
    RegisteredPlugin plugin;
    StdoutCapture capture;
    const std::vector<std::pair<int32_t, std::string>> written = {
        {0, "TRACE"}, {1, "DEBUG"}, {2, "INFO"}, {3, "WARNING"}, {4, "ERROR"}, {5, "FATAL"},
    };
    for (const auto &[level, name] : written) {
        quillWrite()(level, "Lv", "levels.cpp", level, ("record " + name).c_str());
    }
    for (int32_t level : {-1, 6, 7}) {
        quillWrite()(level, "Lv", "levels.cpp", level, "must not appear");
    }
    quillWrite()(2, nullptr, nullptr, 0, nullptr);
    flushWithInfoRecords();
    capture.finish();

    // Still here after a fatal record.
    const std::string log = readFile(prefix.logFile());
    for (const auto &[level, name] : written) {
        EXPECT_NE(
            log.find(" " + name + " [Lv] [levels.cpp:" + std::to_string(level) + "] record " + name + "\n"),
            std::string::npos)
            << name;
    }
    EXPECT_EQ(log.find("must not appear"), std::string::npos);
    EXPECT_NE(log.find(" INFO [] [:0] \n"), std::string::npos) << "null texts are written as empty";
}

TEST(NativeLog, EightThreadsWriteEveryLineWhole) {
    TempPrefix prefix;
    RegisteredPlugin plugin;
    constexpr int kThreads = 8;
    constexpr int kLines = 1000;
    StdoutCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const std::string tag = "T" + std::to_string(t);
            for (int i = 0; i < kLines; ++i) {
                const std::string message =
                    "line " + std::to_string(t) + "-" + std::to_string(i) + " of a record";
                quillWrite()(2, tag.c_str(), "threads.cpp", i, message.c_str());
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    capture.finish();

    const std::regex line(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{6} \S+ INFO \[T(\d)\] \[threads\.cpp:(\d+)\] line (\d)-(\d+) of a record)");
    std::set<std::pair<int, int>> seen;
    std::istringstream log(readFile(prefix.logFile()));
    int lines = 0;
    for (std::string text; std::getline(log, text); ++lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << "broken line: " << text;
        ASSERT_EQ(match[1], match[3]);
        ASSERT_EQ(match[2], match[4]);
        seen.emplace(std::stoi(match[1]), std::stoi(match[2]));
    }
    EXPECT_EQ(lines, kThreads * kLines);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST(NativeLog, AUserLogConfIsUsedInsteadOfTheBuiltInConfiguration) {
    TempPrefix prefix;
    const std::filesystem::path custom = prefix.root / "custom" / "mine.log";
    const std::filesystem::path conf = prefix.documents() / "Torrin/log/log.conf";
    std::filesystem::create_directories(conf.parent_path());
    std::ofstream(conf) << "* GLOBAL:\n"
                        << "   FORMAT = \"%level %msg\"\n"
                        << "   FILENAME = \"" << custom.string() << "\"\n"
                        << "   TO_FILE = true\n"
                        << "   TO_STANDARD_OUTPUT = false\n"
                        << "   LOG_FLUSH_THRESHOLD = 1\n";
    RegisteredPlugin plugin;
    EXPECT_EQ(plugin.printed,
              "User: " + prefix.documents().string() + "\n" + "custom config: " + conf.string() + "\n");

    StdoutCapture capture;
    quillWrite()(2, "Net", "conn.cpp", 42, "connected");
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(readFile(custom), "INFO [Net] [conn.cpp:42] connected\n");
    EXPECT_FALSE(std::filesystem::exists(prefix.logFile()));
}

TEST(NativeLog, TheDocumentsPathStaysWholeWhateverItsCharacters) {
    TempPrefix prefix;
    // A profile folder with non-ASCII letters, a quote and a comment marker of the configuration syntax.
    const std::string profileName = "Zo\xc3\xab \"Q\" ##1";
    std::filesystem::create_directories(prefix.root / "drive_c/users" / profileName);
    prefix.env.set("USERPROFILE", "C:\\users\\" + profileName);
    RegisteredPlugin plugin;
    const std::filesystem::path base = prefix.root / "drive_c/users" / profileName / "Documents";
    EXPECT_EQ(plugin.printed.substr(0, plugin.printed.find('\n')), "User: " + base.string());
    EXPECT_NE(
        plugin.printed.find("FILENAME             =  \"" + base.string() + "/Torrin/log/logs/torrin.log\"\n"),
        std::string::npos);

    StdoutCapture capture;
    quillWrite()(3, "Path", "paths.cpp", 7, "written");
    flushWithInfoRecords();
    capture.finish();
    EXPECT_NE(readFile(base / "Torrin/log/logs/torrin.log").find("WARNING [Path] [paths.cpp:7] written"),
              std::string::npos);
}

// easylogging++ opens torrin.log through std::fstream, and again, empty, when it rolls over at
// 2 MB: each time, the descriptors on it are closed on exec, so that no program the application
// starts holds the log open.
TEST(NativeLog, TheLogFileIsClosedOnExecAlsoOnceItRolledOver) {
    TempPrefix prefix;
    RegisteredPlugin plugin;
    const auto expectClosedOnExec = [&prefix] {
        const std::vector<int> descriptors =
            stelo::test::descriptorsOn(::getpid(), {stelo::test::openFileAt(prefix.logFile())});
        ASSERT_FALSE(descriptors.empty());
        for (const int fd : descriptors) {
            EXPECT_TRUE(stelo::test::closesOnExec(fd)) << fd;
        }
    };
    expectClosedOnExec();

    StdoutCapture capture;
    const std::string message(1000, 'r');
    for (int i = 0; i < 2500; ++i) {
        quillWrite()(2, "Roll", "roll.cpp", i, message.c_str());
    }
    capture.finish();
    EXPECT_LT(std::filesystem::file_size(prefix.logFile()), 2u << 20) << "the file rolled over";
    expectClosedOnExec();
}

TEST(NativeLog, EasyloggingWritePrintsExactlyAndLogsNothing) {
    TempPrefix prefix;
    RegisteredPlugin plugin;
    StdoutCapture capture;
    easyloggingWrite()(3, "x");
    easyloggingWrite()(-7, nullptr);
    flushWithInfoRecords();
    const std::string printed = capture.finish();
    EXPECT_EQ(printed.substr(0, printed.find("\n", printed.find('\n') + 1) + 1), "level=3 x\nlevel=-7 \n");
    const std::string log = readFile(prefix.logFile());
    EXPECT_EQ(log.find("level="), std::string::npos);
    EXPECT_EQ(log.find(" x\n"), std::string::npos);
}

} // namespace
} // namespace logbridge::test
