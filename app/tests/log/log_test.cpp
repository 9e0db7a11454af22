/*
 * Tests the logging chain: the formatter that colours each level and appends error frames, the
 * per-thread daily file output that strips escape sequences, and the global log calls that write
 * through both. Most tests work in a temporary log folder set up by test::TempLogFolder and read
 * the written files back. eventAt fixes the time and caller so that formatted lines can be
 * compared exactly. Tests that shut the files or forget the support folder put that state back
 * before they end, so later tests start from the normal state.
 */
#include "support/open_descriptors.h"
#include "support/temp_log_folder.h"
#include "utils/log/fe_log.h"
#include "utils/log/log_burst.h"
#include "utils/log/quill_printer.h"
#include "utils/log/torrin_log_output.h"
#include "utils/windows/windows_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace stelo {
namespace {

// The escape character on its own; the file tests check that it never reaches a written line.
const QString esc = QStringLiteral("\x1b");

// Wraps text in a 256-colour foreground sequence and a reset, e.g. colored(196, "e") gives
// ESC[38;5;196m, then e, then ESC[0m, the form the formatter is expected to emit.
QString colored(int color, const QString &text) {
    return QStringLiteral("\x1b[38;5;%1m").arg(color) + text + QStringLiteral("\x1b[0m");
}

// Returns "<missing>" when the file cannot be opened, so an expectation can tell an absent file
// from an empty one.
QByteArray read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

LogEvent eventAt(LogLevel level, const QString &message, const LogError &error = {}) {
    LogEvent event;
    event.level = level;
    event.message = message;
    event.error = error;
    // The 7 milliseconds are expected to print as ".007", padded to three digits.
    event.time = QDateTime(QDate(2025, 3, 7), QTime(9, 5, 3, 7));
    event.caller = QStringLiteral("app/src/x/y.cpp:12:5");
    return event;
}

// Expected colours: Trace 244, Info 12, Warning 208, Error 196, Fatal 199; Debug and Wtf stay
// plain. Message lines are joined with spaces, each line coloured on its own, and the caller in
// parentheses is never coloured.
TEST(QuillPrinterTest, FirstLineColoursTimeAndEachMessageLineButNotTheCaller) {
    struct Case {
        LogLevel level;
        QString message;
        QString expected;
    };
    const QList<Case> cases{
        {LogLevel::Debug, "[DEBUG/T][main]: hi", "09:05:03.007 [DEBUG/T][main]: hi (app/src/x/y.cpp:12:5)"},
        {LogLevel::Debug, "a\nb", "09:05:03.007 a b (app/src/x/y.cpp:12:5)"},
        {LogLevel::Trace, "a\nb",
         colored(244, "09:05:03.007") + " " + colored(244, "a") + " " + colored(244, "b") +
             " (app/src/x/y.cpp:12:5)"},
        {LogLevel::Info, "i",
         colored(12, "09:05:03.007") + " " + colored(12, "i") + " (app/src/x/y.cpp:12:5)"},
        {LogLevel::Warning, "w",
         colored(208, "09:05:03.007") + " " + colored(208, "w") + " (app/src/x/y.cpp:12:5)"},
        {LogLevel::Error, "e",
         colored(196, "09:05:03.007") + " " + colored(196, "e") + " (app/src/x/y.cpp:12:5)"},
        {LogLevel::Fatal, "f",
         colored(199, "09:05:03.007") + " " + colored(199, "f") + " (app/src/x/y.cpp:12:5)"},
        {LogLevel::Wtf, "x", "09:05:03.007 x (app/src/x/y.cpp:12:5)"},
    };
    for (const Case &c : cases) {
        // An empty stack, so no frame lines are added.
        EXPECT_EQ(QuillPrinter::format(eventAt(c.level, c.message), {}), QStringList{c.expected})
            << c.message.toStdString();
    }
}

TEST(QuillPrinterTest, ErrorAddsOneMsgLineAndAtMostEightFramesOutsideTheLogCode) {
    // The first two frames are inside the log code and the third is blank; the loop adds caller2
    // to caller13.
    QStringList stack{"#0      stelo::LogPipeline::log() (app/src/utils/log/log_pipeline.cpp:30)",
                      "#1      stelo::FeLog::write() (app/src/utils/log/fe_log.cpp:99)", "   "};
    for (int i = 0; i < 12; ++i) {
        stack << QStringLiteral("#%1      caller%1() (app/src/manager/m.cpp:%1)").arg(i + 2);
    }
    const QStringList lines =
        QuillPrinter::format(eventAt(LogLevel::Debug, "m", LogError(" bad\nthing\r\rx \n")), stack);
    // One header, one Msg line, and eight frames: the log-code and blank entries are dropped, the
    // rest are renumbered from #0 and cut off after caller9.
    ASSERT_EQ(lines.size(), 1 + 1 + 8);
    EXPECT_EQ(lines[1], "Msg: badthing\rx");
    EXPECT_EQ(lines[2], "#0   caller2() (app/src/manager/m.cpp:2)");
    EXPECT_EQ(lines[9], "#7   caller9() (app/src/manager/m.cpp:9)");
}

// The only frame lies in the log code, so nothing is kept; the Msg line still takes the level's
// colour.
TEST(QuillPrinterTest, ErrorWithoutKeptFramesGivesOnlyTheMsgLine) {
    const QStringList lines = QuillPrinter::format(eventAt(LogLevel::Warning, "m", LogError("x")),
                                                   {"#0      f() (app/src/utils/log/a.cpp:1)"});
    EXPECT_EQ(lines,
              (QStringList{colored(208, "09:05:03.007") + " " + colored(208, "m") + " (app/src/x/y.cpp:12:5)",
                           colored(208, "Msg: x")}));
}

// Only complete sequences (ESC, '[', parameters, a final letter) are removed; an unterminated
// sequence, an ESC not followed by '[', or a bracket without an ESC stays as it is.
TEST(TorrinLogOutputTest, StripsEscapeSequencesOnly) {
    const QList<std::pair<QString, QString>> cases{
        {colored(196, "red"), "red"},
        {esc + "[1;31;4mA" + esc + "[K", "A"},
        {esc + "[m", ""},
        {esc + "[12", esc + "[12"},
        {esc + "x[1m", esc + "x[1m"},
        {esc + "[1;2;", esc + "[1;2;"},
        {"plain [38;5;1m", "plain [38;5;1m"},
    };
    for (const auto &[input, expected] : cases) {
        EXPECT_EQ(TorrinLogOutput::stripAnsi(input), expected) << input.toStdString();
    }
}

// Month and day have no padding, and an empty thread name drops its own dot-separated part.
TEST(TorrinLogOutputTest, FileNamesHaveNoLeadingZeros) {
    EXPECT_EQ(TorrinLogOutput::fileName(QDate(2025, 3, 7), "otaChecker"), "2025-3-7.otaChecker.log");
    EXPECT_EQ(TorrinLogOutput::fileName(QDate(2024, 12, 31), "main"), "2024-12-31.main.log");
    EXPECT_EQ(TorrinLogOutput::fileName(QDate(2025, 1, 1), ""), "2025-1-1.log");
}

TEST(LogMessageTest, MapEntriesKeepTheirOrderAndQuoteNonNumbers) {
    // Numbers are written bare, while strings and booleans are quoted; each pair starts with a
    // space, and an empty map renders as nothing.
    EXPECT_EQ(LogMessage(LogMap{{"id", 3}, {"name", "x"}, {"ratio", 0.5}, {"ok", true}}).render(),
              " id=3 name=\"x\" ratio=0.5 ok=\"true\"");
    EXPECT_EQ(LogMessage(LogMap{}).render(), "");
}

TEST(FeLogFileTest, LineLayoutInTheThreadsDailyFileWithoutColours) {
    test::TempLogFolder logs;
    // log.v is written at TRACE level, and the caller is this file as path:line:column.
    log.v("Layout", "first\nsecond");
    log.d("Layout", LogMap{{"id", 3}, {"name", "x"}});
    const QStringList lines = logs.todayLines("main");
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression layout(QStringLiteral(
        R"(^\d\d:\d\d:\d\d\.\d{3} \[TRACE/Layout\]\[main\]: first second \(app/tests/log/log_test\.cpp:\d+:\d+\)$)"));
    EXPECT_TRUE(layout.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // Two spaces follow the colon because the rendered map starts with its own space.
    EXPECT_TRUE(lines[1].contains(R"([DEBUG/Layout][main]:  id=3 name="x" (app/tests/log/log_test.cpp:)"))
        << lines[1].toStdString();
}

TEST(FeLogFileTest, WarningWithAnErrorWritesMsgAndFramesFromTheCaller) {
    test::TempLogFolder logs;
    log.w("Err", "failed", std::runtime_error("disk\nfull"));
    const QStringList lines = logs.todayLines("main");
    ASSERT_GE(lines.size(), 4);
    // At most the header, the Msg line, eight frames and the modules line.
    ASSERT_LE(lines.size(), 2 + 8 + 1);
    EXPECT_TRUE(lines[0].contains("[WARNING/Err][main]: failed (app/tests/log/log_test.cpp:"))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Msg: diskfull");
    // Frames by module and offset (stack_trace_test names them), then the line naming the module.
    EXPECT_TRUE(lines[2].startsWith("#0   ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("(test_log+0x")) << lines[2].toStdString();
    EXPECT_TRUE(lines.last().startsWith("modules: /")) << lines.last().toStdString();
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(esc));
    }
}

TEST(FeLogFileTest, FallsBackToTheOwnDataFolderWhenTheSupportFolderCannotBeMade) {
    test::TempPrefix prefix;
    // A file where the roaming folder's parent should be.
    prefix.writeFile(QDir(prefix.root()).relativeFilePath(prefix.userProfile() + "/AppData"), "not a folder");
    // Clears the cached support folder so that the next log call resolves it again; the second
    // call afterwards keeps later tests off the fallback.
    TorrinLogOutput::forgetApplicationSupportDir();
    log.d("Fallback", "here");
    QFile file(WindowsUtils::getOwnDataDir("log") + "/" +
               TorrinLogOutput::fileName(QDate::currentDate(), "main"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[DEBUG/Fallback][main]: here"));
    TorrinLogOutput::forgetApplicationSupportDir();
}

TEST(TorrinLogOutputTest, NewFileOnANewDayAndAfterTheFileWasDeleted) {
    test::TempLogFolder logs;
    TorrinLogOutput output(true, "ui");
    const QDate day1(2025, 3, 7);
    const QDate day2(2025, 3, 8);
    const QString file1 = logs.folder() + "/2025-3-7.ui.log";
    const QString file2 = logs.folder() + "/2025-3-8.ui.log";

    // The coloured empty string is stripped to an empty line, giving "one\n\n".
    output.output({"one", colored(196, "")}, day1);
    EXPECT_EQ(read(file1), "one\n\n");
    ASSERT_TRUE(QFile::remove(file1));
    // After the file is deleted, the next write creates it again instead of writing only to the
    // removed file.
    output.output({"two"}, day1);
    EXPECT_EQ(read(file1), "two\n");
    // A new date opens that day's file and leaves the old one untouched.
    output.output({"three"}, day2);
    EXPECT_EQ(read(file1), "two\n");
    EXPECT_EQ(read(file2), "three\n");
}

TEST(FeLogFileTest, ABurstHoldsItsLinesUntilItEndsOrAWarningComes) {
    test::TempLogFolder logs;
    {
        const LogBurst burst;
        // While a burst is alive, debug lines are held back from the file.
        log.d("Burst", "one");
        EXPECT_TRUE(logs.todayLines("main").isEmpty());
        // A warning writes the held line and then itself.
        log.w("Burst", "two");
        EXPECT_EQ(logs.todayLines("main").size(), 2);
        {
            const LogBurst inner;
            log.d("Burst", "three");
        }
        // The inner burst ending does not release its line; only the outer burst ending does,
        // giving three lines.
        EXPECT_EQ(logs.todayLines("main").size(), 2);
    }
    const QStringList lines = logs.todayLines("main");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("[DEBUG/Burst][main]: one")) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].contains("[DEBUG/Burst][main]: three")) << lines[2].toStdString();
}

TEST(TorrinLogOutputTest, HeldLinesAreWrittenAtTheLimitAtANewDayOrWhenAsked) {
    test::TempLogFolder logs;
    TorrinLogOutput worker(false, "scan");
    const QDate day1(2025, 3, 7);
    const QString file1 = logs.folder() + "/2025-3-7.scan.log";
    const QString file2 = logs.folder() + "/2025-3-8.scan.log";

    worker.setHolding(true);
    // Held lines are stripped of colour but not yet written.
    worker.output({colored(244, "a")}, day1);
    EXPECT_EQ(read(file1), "<missing>");
    const QString longLine(TorrinLogOutput::heldBytesLimit, QLatin1Char('x'));
    // Reaching heldBytesLimit writes everything that is held.
    worker.output({longLine}, day1);
    EXPECT_EQ(read(file1), "a\n" + longLine.toLatin1() + "\n");
    worker.output({"b"}, day1);
    // On a new day, the lines held for the old day go to the old day's file and "c" stays held
    // until writeHeld.
    worker.output({"c"}, QDate(2025, 3, 8));
    EXPECT_TRUE(read(file1).endsWith("x\nb\n"));
    EXPECT_EQ(read(file2), "<missing>");
    worker.writeHeld();
    EXPECT_EQ(read(file2), "c\n");
}

// A start that may yet hand over to a running instance prints its lines and writes them into the
// folder only once the folder is its own, or never.
TEST(TorrinLogOutputTest, WhileFilesAreShutLinesReachTheConsoleAndTheirDaysFileOnlyOnceOpen) {
    for (const bool keepFileOpen : {true, false}) {
        SCOPED_TRACE(keepFileOpen ? "kept open" : "appended");
        test::TempLogFolder logs;
        const QString file1 = logs.folder() + "/2025-3-7.main.log";
        const QString file2 = logs.folder() + "/2025-3-8.main.log";
        struct OpenAgain {
            // The destructor reopens the files even when an assertion leaves the loop early, so
            // later tests do not find them shut.
            ~OpenAgain() { TorrinLogOutput::openFiles(); }
        } openAgain;
        TorrinLogOutput::shutFiles();
        {
            TorrinLogOutput ended(keepFileOpen, "main");
            // This output ends while the files are shut, so its line never reaches a file: file1
            // later holds only "one".
            ended.output({"never filed"}, QDate(2025, 3, 7));
        }
        TorrinLogOutput output(keepFileOpen, "main");
        testing::internal::CaptureStdout();
        output.output({"one"}, QDate(2025, 3, 7));
        output.output({"two"}, QDate(2025, 3, 8));
        output.flush();
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find("one\ntwo\n"), std::string::npos) << console;
        // While the files are shut, not even the folder is created.
        EXPECT_FALSE(QFileInfo::exists(logs.folder()));

        // Once the files are open again, a flush writes each held line to the file for its own
        // day.
        TorrinLogOutput::openFiles();
        output.flush();
        EXPECT_EQ(read(file1), "one\n");
        EXPECT_EQ(read(file2), "two\n");
        output.output({"three"}, QDate(2025, 3, 8));
        EXPECT_EQ(read(file2), "two\nthree\n");
    }
}

// A program the application starts must not hold its logs open: the main thread's kept-open file
// and a worker's are both closed on exec.
TEST(TorrinLogOutputTest, EveryLogFileIsClosedOnExec) {
    test::TempLogFolder logs;
    // Creates the main thread's file, which is kept open, next to the worker's appended file.
    log.d("Exec", "main");
    TorrinLogOutput worker(false, "worker");
    worker.output({"worker"}, QDate::currentDate());
    std::vector<test::OpenFile> files;
    for (const QFileInfo &file : QDir(logs.folder()).entryInfoList(QDir::Files)) {
        files.push_back(test::openFileAt(QFile::encodeName(file.filePath()).toStdString()));
    }
    // Finds this process's descriptors on those files; each one must be marked close-on-exec.
    const std::vector<int> descriptors = test::descriptorsOn(::getpid(), files);
    ASSERT_GE(descriptors.size(), 2u);
    for (const int fd : descriptors) {
        EXPECT_TRUE(test::closesOnExec(fd)) << fd;
    }
}

TEST(TorrinLogOutputTest, WorkerAppendsEachLineAndSurvivesAnUncreatableFolder) {
    test::TempLogFolder logs;
    TorrinLogOutput worker(false, "modCopy");
    // Each call appends its lines with colour stripped, so the file ends up "a\nb\nc\n".
    worker.output({colored(244, "a"), "b"}, QDate(2025, 3, 7));
    worker.output({"c"}, QDate(2025, 3, 7));
    QFile file(logs.folder() + "/2025-3-7.modCopy.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "a\nb\nc\n");

    // A plain file where the log folder should be: the lines reach the console only.
    ASSERT_TRUE(QDir(logs.folder()).removeRecursively());
    // A plain file now sits where the folder should be, so the folder cannot be created.
    QFile blocker(logs.folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    testing::internal::CaptureStdout();
    worker.output({"d"}, QDate(2025, 3, 7));
    log.e("Blocked", "still fine", "oops");
    log.flush();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("d\n"), std::string::npos) << console;
    EXPECT_NE(console.find("still fine"), std::string::npos) << console;
    EXPECT_TRUE(QFileInfo(logs.folder()).isFile());
    // The blocking file stays empty, so no line was written into it.
    EXPECT_EQ(QFileInfo(logs.folder()).size(), 0);
}

} // namespace
} // namespace stelo
