/*
 * Tests _compute, which runs a callback on a named worker thread and hands its value or exception
 * back to a coroutine awaiter. The same file also covers waitForWorkers, runDetached and
 * OwnerGuard. Each test drives its coroutines to the end with test::await while the UI event loop
 * keeps turning. The log tests redirect logging into a TempLogFolder and read each thread's daily
 * file. The timing-based checks use short sleeps and timers, so their counts are lower bounds.
 */
#include "support/await.h"
#include "support/temp_log_folder.h"
#include "utils/async/compute.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QCoroTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace stelo {
namespace {

// A plain value built on the worker and read on the UI side after the await, so thread facts cross
// back as data.
struct WorkerFacts {
    QString threadName;
    // Starts true, so the check after the await passes only if the worker wrote its own answer.
    bool mainIsolate = true;
    QStringList upper;
};

TEST(ComputeTest, RunsOnANewNamedWorkerWithPlainValuesInAndOut) {
    EXPECT_TRUE(isMainIsolate());
    // The last argument names the worker, and the test expects it as the worker thread's
    // objectName.
    const WorkerFacts facts = test::await(_compute(
        [](QStringList names) {
            WorkerFacts seen;
            seen.threadName = QThread::currentThread()->objectName();
            seen.mainIsolate = isMainIsolate();
            for (const QString &name : names) {
                seen.upper << name.toUpper();
            }
            return seen;
        },
        QStringList{"a", "b"}, QStringLiteral("modCopy")));
    EXPECT_EQ(facts.threadName, "modCopy");
    EXPECT_FALSE(facts.mainIsolate);
    EXPECT_EQ(facts.upper, (QStringList{"A", "B"}));
}

TEST(ComputeTest, TheCallbacksExceptionReachesTheAwaiter) {
    auto failing = [](int value) -> bool {
        if (value > 0) {
            throw std::invalid_argument("too big");
        }
        return true;
    };
    // Zero returns normally, so the same callback is shown to succeed before the call that throws.
    EXPECT_TRUE(test::await(_compute(failing, 0, QStringLiteral("gameConfig"))));
    try {
        test::await(_compute(failing, 1, QStringLiteral("gameConfig")));
        FAIL() << "no exception";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "too big");
    }
}

TEST(ComputeTest, TheUiThreadKeepsRunningWhileTheWorkerWorks) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    test::await(_compute(
        [](int ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return ms;
        },
        150, QStringLiteral("otaChecker")));
    // A 5 ms timer over a 150 ms sleep could tick about 30 times on a free UI thread; 3 is a loose
    // floor that still fails if the await blocked the loop.
    EXPECT_GE(ticks, 3);
}

// The application's end waits for the workers still running before the process ends.
TEST(ComputeTest, TheEndWaitsForTheWorkersStillRunning) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The callback blocks on the shared future, so the worker cannot finish until release is set.
    QCoro::Task<int> work = _compute(
        [released](int value) {
            released.wait();
            return value;
        },
        7, QStringLiteral("modCopy"));
    // A zero wait returns false while the held worker still runs.
    EXPECT_FALSE(waitForWorkers(std::chrono::milliseconds(0))) << "the worker is still held";
    release.set_value();
    EXPECT_TRUE(waitForWorkers(std::chrono::minutes(1)));
    // The task still yields its value after waitForWorkers has returned true.
    EXPECT_EQ(test::await(std::move(work)), 7);
}

TEST(ComputeTest, WorkerLinesGoToTheWorkersOwnFile) {
    test::TempLogFolder logs;
    log.d("UiSide", "before");
    test::await(_compute(
        [](QString text) {
            log.d("WorkerSide", text);
            log.w("WorkerSide", "second", "why");
        },
        QStringLiteral("from the worker"), QStringLiteral("otaChecker")));
    // A worker's lines go to a file named after the worker, not to main; log.w with a reason adds
    // a second line, "Msg: <reason>".
    const QStringList worker = logs.todayLines("otaChecker");
    ASSERT_GE(worker.size(), 3);
    EXPECT_TRUE(worker[0].contains("[DEBUG/WorkerSide][otaChecker]: from the worker"))
        << worker[0].toStdString();
    EXPECT_TRUE(worker[1].contains("[WARNING/WorkerSide][otaChecker]: second")) << worker[1].toStdString();
    EXPECT_EQ(worker[2], "Msg: why");
    const QStringList ui = logs.todayLines("main");
    ASSERT_EQ(ui.size(), 1);
    EXPECT_TRUE(ui[0].contains("[DEBUG/UiSide][main]: before"));
}

TEST(RunDetachedTest, AnExceptionOfATaskNobodyAwaitsIsLoggedUnderItsTag) {
    test::TempLogFolder logs;
    // The task throws only after one timer tick, so the exception surfaces after runDetached has
    // returned and nobody awaits it.
    runDetached(
        []() -> QCoro::Task<int> {
            QTimer timer;
            timer.start(1);
            co_await timer;
            throw std::runtime_error("lost?");
        }(),
        QStringLiteral("Detached"));
    // 50 ms of event loop gives the detached task time to run and fail before the log is read.
    QTimer wait;
    wait.start(50);
    test::await([&]() -> QCoro::Task<> {
        co_await wait;
    }());
    const QStringList lines = logs.todayLines("main");
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("[ERROR/Detached][main]:")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Msg: lost?");
}

// The owner a detached task resumes into: a QObject, or a plain object with its life token.
struct PlainOwner {
    LifeToken life;
    int resumed = 0;
};

TEST(OwnerGuardTest, ADetachedTaskWhoseOwnerWentEndsQuietlyWithoutTouchingIt) {
    test::TempLogFolder logs;
    auto object = std::make_unique<QObject>();
    auto plain = std::make_unique<PlainOwner>();
    int resumed = 0;
    auto work = [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return ms;
    };
    auto resumeInto = [&](OwnerGuard guard, int *counter) -> QCoro::Task<> {
        // The test expects that when the owner is gone, the coroutine stops here, never reaches
        // the increment and logs no error.
        co_await guarded(guard, _compute(work, 50, QStringLiteral("guardTest")));
        ++*counter;
    };
    runDetached(resumeInto(OwnerGuard(object.get()), &resumed), QStringLiteral("Detached"));
    runDetached(resumeInto(OwnerGuard(plain->life), &plain->resumed), QStringLiteral("Detached"));
    // Both owners are destroyed while their 50 ms computes are still running.
    object.reset();
    plain.reset();
    // A third task whose owner stays shows that the others had time to resume.
    QObject kept;
    // Only this task's owner survives, so the expected count of 1 comes from it alone;
    // plain->resumed went away with its owner.
    test::await(resumeInto(OwnerGuard(&kept), &resumed));
    QTimer wait;
    wait.start(100);
    test::await([&]() -> QCoro::Task<> {
        co_await wait;
    }());
    EXPECT_EQ(resumed, 1);
    for (const QString &line : logs.todayLines("main")) {
        EXPECT_FALSE(line.contains("ERROR")) << line.toStdString();
    }
}

TEST(OwnerGuardTest, TellsWhetherItsOwnerLives) {
    auto object = std::make_unique<QObject>();
    auto token = std::make_unique<LifeToken>();
    const OwnerGuard objectGuard(object.get());
    const OwnerGuard tokenGuard(*token);
    EXPECT_TRUE(objectGuard && tokenGuard);
    object.reset();
    token.reset();
    // alive reads the owner's state when called, so guards made while the owners lived now report
    // them gone.
    EXPECT_FALSE(objectGuard.alive());
    EXPECT_FALSE(tokenGuard.alive());
    // ensureAlive throws OwnerGone once the owner is gone.
    EXPECT_THROW(tokenGuard.ensureAlive(), OwnerGone);
}

} // namespace
} // namespace stelo
