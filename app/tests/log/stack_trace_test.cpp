// Stack traces are taken where an error is made and written as module and offset, with the
// modules' paths and build ids after the frames; scripts/symbolize-log.py names them afterwards
// from this very program's debug information.

#include "utils/async/compute.h"
#include "utils/log/fe_log.h"
#include "utils/log/stack_trace.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/owned_process.h"
#include "support/temp_log_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace stelo {
namespace {

[[gnu::noinline]] StackTrace traceHere() {
    return StackTrace::current();
}

// The line of its log call, which the first frame of the written trace must name.
[[gnu::noinline]] int logFailureHere() {
    const int line = __LINE__ + 1;
    log.w("Trace", "failed", LogError("disk full"));
    return line;
}

struct Symbolized {
    QString out;
    QString err;
};

Symbolized symbolize(const QString &logFile) {
    test::OwnedProcess script;
    script.start(QStringLiteral("python3"),
                 {QStringLiteral(STELO_SOURCE_DIR "/scripts/symbolize-log.py"), logFile});
    script.waitForFinished(test::kFramesWaitMs);
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script.exitCode(), 0);
    return {QString::fromUtf8(script.readAllStandardOutput()),
            QString::fromUtf8(script.readAllStandardError())};
}

const QRegularExpression moduleFrame(QStringLiteral(R"(^#\d+ +\S.* \(test_log\+0x[0-9a-f]+\)$)"));

TEST(StackTrace, AWrittenTraceNamesModulesAndOffsetsAndTheScriptNamesItsFunctionsAndLines) {
    test::TempLogFolder logs;
    const int line = logFailureHere();
    const QStringList lines = logs.todayLines(QStringLiteral("main"));
    ASSERT_GE(lines.size(), 4);
    ASSERT_LE(lines.size(), 2 + 8 + 1);
    EXPECT_EQ(lines[1], "Msg: disk full");
    // The frames start at the code that logged, by module and offset, and a line names the module.
    EXPECT_TRUE(lines[2].startsWith("#0   ")) << lines[2].toStdString();
    EXPECT_TRUE(moduleFrame.match(lines[2]).hasMatch()) << lines[2].toStdString();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QRegularExpression moduleLine(QStringLiteral("^modules: (.+) build id ([0-9a-f]{40})(, |$)"));
    const QRegularExpressionMatch module = moduleLine.match(lines.last());
    ASSERT_TRUE(module.hasMatch()) << lines.last().toStdString();
    EXPECT_EQ(QFileInfo(module.captured(1)).canonicalFilePath(), program);

    const QString file = logs.todayFile(QStringLiteral("main"));
    const Symbolized named = symbolize(file);
    const QStringList namedLines = named.out.split(QLatin1Char('\n'));
    ASSERT_GE(namedLines.size(), lines.size());
    EXPECT_TRUE(namedLines[2].startsWith(QStringLiteral("#0   stelo::(anonymous namespace)::logFailureHere() "
                                                        "(app/tests/log/stack_trace_test.cpp:%1)")
                                             .arg(line)))
        << namedLines[2].toStdString() << named.err.toStdString();
    EXPECT_TRUE(namedLines[3].contains(QStringLiteral("(app/tests/log/stack_trace_test.cpp:")))
        << namedLines[3].toStdString();

    // A log of another build keeps its frames as they are, and says why.
    QFile log(file);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray otherBuild = log.readAll().replace(module.captured(2).toLatin1(), QByteArray(40, 'f'));
    log.close();
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
    log.write(otherBuild);
    log.close();
    const Symbolized unnamed = symbolize(file);
    EXPECT_TRUE(moduleFrame.match(unnamed.out.split(QLatin1Char('\n'))[2]).hasMatch())
        << unnamed.out.toStdString();
    EXPECT_TRUE(unnamed.err.contains(QStringLiteral(", the log's is ") + QString(40, QLatin1Char('f'))))
        << unnamed.err.toStdString();
}

// A worker writes its frames the same way; a trace is its program counters, so a copy equals its
// original and a trace of another place does not, and one cut at an address no frame returns to
// is left whole.
TEST(StackTrace, EveryThreadWritesModuleAndOffset) {
    const QString text =
        test::await(_compute([](int) { return traceHere().toString(); }, 0, QStringLiteral("traceTest")));
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(moduleFrame.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("modules: /"))) << lines.last().toStdString();

    const StackTrace trace = traceHere();
    const StackTrace copy = trace;
    EXPECT_EQ(copy, trace);
    EXPECT_FALSE(trace == StackTrace::current());
    EXPECT_EQ(trace.from(nullptr), trace);
    EXPECT_TRUE(StackTrace().isEmpty());
    EXPECT_TRUE(StackTrace().frames().isEmpty());
    EXPECT_TRUE(StackTrace().toString().isEmpty());
}

} // namespace
} // namespace stelo
