// Stack traces are taken where an error is made and named when a line is written: the UI thread
// never reads the debug information itself; once a worker has read it, every thread gets
// functions and lines.

#include "utils/async/compute.h"
#include "utils/log/stack_trace.h"

#include "support/await.h"
#include "support/child_test.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

[[gnu::noinline]] StackTrace traceHere() {
    return StackTrace::current();
}

// Runs only as the child of the test below, in a process where no frame was named yet.
TEST(StackTraceChild, DISABLED_TheUiThreadNamesFramesByModuleUntilAWorkerHasReadTheSymbols) {
    ASSERT_FALSE(stackTraceSymbolsLoaded());
    const StackTrace trace = traceHere();
    const QStringList early = trace.frames();
    ASSERT_FALSE(early.isEmpty());
    EXPECT_TRUE(early[0].startsWith(QStringLiteral("#0      ")));
    EXPECT_TRUE(early[0].contains(QStringLiteral("test_log+0x"))) << early[0].toStdString();
    EXPECT_FALSE(early.join(QLatin1Char('\n')).contains(QStringLiteral("stack_trace_test.cpp")));

    // Naming a frame on the UI thread started the read on a worker.
    ASSERT_TRUE(test::eventually(stackTraceSymbolsLoaded));
    const QStringList named = trace.frames();
    ASSERT_FALSE(named.isEmpty());
    EXPECT_TRUE(named[0].contains(QStringLiteral("traceHere")));
    EXPECT_TRUE(named[0].contains(QStringLiteral("app/tests/log/stack_trace_test.cpp:")))
        << named[0].toStdString();
}

TEST(StackTrace, TheUiThreadNamesFramesByModuleUntilAWorkerHasReadTheSymbols) {
    test::expectChildTestPasses(QStringLiteral("StackTraceChild.*"));
}

// A worker names its frames itself, read or not; a trace is its program counters, so a copy
// equals its original and a trace of another place does not.
TEST(StackTrace, AWorkerNamesItsFramesWithFunctionsAndLines) {
    const QStringList frames =
        test::await(_compute([](int) { return traceHere().frames(); }, 0, QStringLiteral("traceTest")));
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_TRUE(frames[0].contains(QStringLiteral("traceHere")));
    EXPECT_TRUE(frames[0].contains(QStringLiteral("app/tests/log/stack_trace_test.cpp:")))
        << frames[0].toStdString();

    const StackTrace trace = traceHere();
    const StackTrace copy = trace;
    EXPECT_EQ(copy, trace);
    EXPECT_FALSE(trace == StackTrace::current());
    EXPECT_TRUE(StackTrace().isEmpty());
    EXPECT_TRUE(StackTrace().frames().isEmpty());
}

} // namespace
} // namespace stelo
