/*
 * Checks the start-up contract of BaseAsyncMgr and the step runner of InitMgr. FakeMgr writes
 * start, end and hook entries into a journal the test owns, and can hold its start open on a
 * timer, throw from initInternal, or throw from the initError hook, so tests read the order of
 * events from the journal and from dataReady(). Waiters are QCoro tasks on waitForDataReady(), and
 * recordWaitEnd sorts how each ended: released, or with OwnerGone when its manager was destroyed.
 * Log checks read today's main log from a temporary folder.
 */
#include "manager/base/base_async_mgr.h"
#include "manager/init/init_mgr.h"
#include "support/await.h"
#include "support/temp_log_folder.h"
#include "utils/async/owner_guard.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace stelo {
namespace {

// A manager whose start-up can be held open, made to fail, and recorded.
class FakeMgr : public BaseAsyncMgr {
    Q_OBJECT

public:
    // The journal is borrowed, not owned: it must outlive the manager, and several managers share
    // one to show how their starts interleave.
    explicit FakeMgr(QString name, QStringList *journal)
        : m_name(std::move(name))
        , m_journal(journal) {}

    // Make initInternal or the hook throw; with neither hook flag set, the hook hands on to the
    // base class handler.
    bool failInternal = false;
    bool failHook = false;
    // The hook throws a value that is no std::exception (as foreign code may).
    bool failHookWithInt = false;
    // Above zero, the start is held open by awaiting a QTimer for that many milliseconds.
    int delayMs = 0;
    // Counts runs of initInternal, to prove a second init() does not start it again.
    int internalRuns = 0;

    // Exposes the base class's count of suspended waiters, to see that none is left listening.
    qsizetype suspendedWaiters() const { return waiters(); }

protected:
    // The throw comes after the ":end" entry, so a failed start still journals both start and end.
    QCoro::Task<> initInternal() override {
        ++internalRuns;
        m_journal->append(m_name + QStringLiteral(":start"));
        if (delayMs > 0) {
            QTimer timer;
            timer.start(delayMs);
            co_await timer;
        }
        m_journal->append(m_name + QStringLiteral(":end"));
        if (failInternal) {
            throw std::runtime_error("boom");
        }
    }

    // Journals ":hook" before deciding whether to throw, so a throwing hook still leaves its mark.
    QCoro::Task<> initError(std::exception_ptr error, StackTrace stackTrace) override {
        m_journal->append(m_name + QStringLiteral(":hook"));
        if (failHook) {
            throw std::runtime_error("hook failed");
        }
        if (failHookWithInt) {
            throw 42;
        }
        co_await BaseAsyncMgr::initError(error, stackTrace);
    }

private:
    QString m_name;
    QStringList *m_journal;
};

// init() returns true when it ran the start and false on a later call; dataReady() is false before
// the first init and true after it.
TEST(BaseAsyncMgrTest, InitRunsOnceAndReportsWhetherItRan) {
    QStringList journal;
    FakeMgr mgr("a", &journal);
    EXPECT_FALSE(mgr.dataReady());
    EXPECT_TRUE(test::await(mgr.init()));
    EXPECT_TRUE(mgr.dataReady());
    EXPECT_FALSE(test::await(mgr.init()));
    EXPECT_EQ(mgr.internalRuns, 1);
}

// With the first start held 20 ms, a second init() is still pending, resolves false after waiting,
// and by then data is ready; both calls log their own "init (" debug line.
TEST(BaseAsyncMgrTest, ASecondInitDuringTheFirstWaitsForItAndDoesNotRunAgain) {
    test::TempLogFolder logs;
    QStringList journal;
    FakeMgr mgr("a", &journal);
    mgr.delayMs = 20;
    auto first = mgr.init();
    auto second = mgr.init();
    EXPECT_FALSE(second.isReady());
    EXPECT_FALSE(test::await(std::move(second)));
    EXPECT_TRUE(mgr.dataReady());
    EXPECT_TRUE(test::await(std::move(first)));
    EXPECT_EQ(mgr.internalRuns, 1);
    EXPECT_EQ(logs.todayLines("main").filter("[DEBUG/FakeMgr][main]: init (").size(), 2);
}

// Two waiters suspend before init; init still returns true despite the failure, both are released,
// and the journal shows the hook ran after the start ended.
TEST(BaseAsyncMgrTest, FailingStartStillReleasesEveryWaiter) {
    QStringList journal;
    FakeMgr mgr("a", &journal);
    mgr.failInternal = true;
    mgr.delayMs = 10;
    int released = 0;
    auto waiter = [&]() -> QCoro::Task<> {
        co_await mgr.waitForDataReady();
        ++released;
    };
    auto w1 = waiter();
    auto w2 = waiter();
    EXPECT_TRUE(test::await(mgr.init()));
    test::await(std::move(w1));
    test::await(std::move(w2));
    EXPECT_EQ(released, 2);
    EXPECT_EQ(journal, (QStringList{"a:start", "a:end", "a:hook"}));
}

// A hook that throws makes init() throw its exception, yet the manager is still marked ready.
TEST(BaseAsyncMgrTest, ThrowingHookMarksReadyAndRethrows) {
    QStringList journal;
    FakeMgr mgr("a", &journal);
    mgr.failInternal = true;
    mgr.failHook = true;
    EXPECT_THROW(test::await(mgr.init()), std::runtime_error);
    EXPECT_TRUE(mgr.dataReady());
}

// InitStep fields as used here: manager, a plain callable, a name, and whether the step is
// awaited. The detached 30 ms start begins but ends only after the run, and the throwing step does
// not stop the sequence.
TEST(InitMgrTest, AwaitsOnlyTheStepsMarkedAwaited) {
    QStringList journal;
    FakeMgr detached("detached", &journal);
    detached.delayMs = 30;
    FakeMgr awaited("awaited", &journal);
    awaited.delayMs = 5;
    FakeMgr last("last", &journal);
    QList<InitStep> steps{{&detached, {}, {}, false},
                          {&awaited, {}, {}, true},
                          {nullptr, [&] { throw std::runtime_error("no player"); }, "player", true},
                          {&last, {}, {}, true}};
    test::await(InitMgr::runSteps(steps));
    EXPECT_EQ(journal,
              (QStringList{"detached:start", "awaited:start", "awaited:end", "last:start", "last:end"}));
    // The detached start is still running when runSteps returns; waiting on it lets its ":end"
    // entry land last.
    test::await(detached.waitForDataReady());
    EXPECT_EQ(journal.last(), "detached:end");
}

// A waiter taken before init is counted and none is left after; on a ready manager the task is
// ready at once.
TEST(BaseAsyncMgrTest, WaitingOnAReadyManagerCompletesAtOnceAndWaitersLeaveNoListener) {
    QStringList journal;
    FakeMgr mgr("a", &journal);
    mgr.delayMs = 5;
    auto waiter = mgr.waitForDataReady();
    EXPECT_EQ(mgr.suspendedWaiters(), 1);
    test::await(mgr.init());
    test::await(std::move(waiter));
    EXPECT_EQ(mgr.suspendedWaiters(), 0);
    // Ready already: no suspension, no listener.
    auto late = mgr.waitForDataReady();
    EXPECT_TRUE(late.isReady());
    EXPECT_EQ(mgr.suspendedWaiters(), 0);
}

// What a waiter of a manager met: released, told the manager is gone, or still waiting.
enum class WaitEnd { waiting, released, gone };

// Only OwnerGone is caught; any other exception stays in the task.
QCoro::Task<> recordWaitEnd(BaseAsyncMgr &manager, WaitEnd &end) {
    try {
        co_await manager.waitForDataReady();
        end = WaitEnd::released;
    } catch (const OwnerGone &) {
        end = WaitEnd::gone;
    }
}

// Destroying the manager resumes both waiters before reset returns, each with OwnerGone.
TEST(BaseAsyncMgrTest, AManagerDestroyedBeforeItIsReadyEndsItsWaitersAsGone) {
    QStringList journal;
    auto manager = std::make_unique<FakeMgr>("a", &journal);
    WaitEnd first = WaitEnd::waiting;
    WaitEnd second = WaitEnd::waiting;
    QCoro::Task<> firstWait = recordWaitEnd(*manager, first);
    QCoro::Task<> secondWait = recordWaitEnd(*manager, second);
    ASSERT_EQ(manager->suspendedWaiters(), 2);
    manager.reset();
    EXPECT_TRUE(firstWait.isReady());
    EXPECT_TRUE(secondWait.isReady());
    EXPECT_EQ(first, WaitEnd::gone);
    EXPECT_EQ(second, WaitEnd::gone);
}

// init() completing has not yet resumed the waiter: destroying the manager right after still ends
// it as gone, not released.
TEST(BaseAsyncMgrTest, AManagerDestroyedAfterItWasReadyButBeforeItsWaitersWentOnEndsThemAsGone) {
    QStringList journal;
    auto manager = std::make_unique<FakeMgr>("a", &journal);
    WaitEnd end = WaitEnd::waiting;
    QCoro::Task<> wait = recordWaitEnd(*manager, end);
    EXPECT_TRUE(test::await(manager->init()));
    manager.reset();
    EXPECT_TRUE(wait.isReady());
    EXPECT_EQ(end, WaitEnd::gone);
}

// The first waiter holds the unique_ptr by reference and destroys the manager when it resumes; the
// second, still suspended, then ends as gone.
TEST(BaseAsyncMgrTest, AWaiterThatDestroysTheManagerLeavesTheNextWaiterToEndAsGone) {
    QStringList journal;
    auto manager = std::make_unique<FakeMgr>("a", &journal);
    WaitEnd second = WaitEnd::waiting;
    QCoro::Task<> first = [](std::unique_ptr<FakeMgr> &owned) -> QCoro::Task<> {
        co_await owned->waitForDataReady();
        owned.reset();
    }(manager);
    QCoro::Task<> secondWait = recordWaitEnd(*manager, second);
    EXPECT_TRUE(test::await(manager->init()));
    test::await(std::move(first));
    test::await(std::move(secondWait));
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(second, WaitEnd::gone);
}

// A manager whose start-up waits and then touches nothing of it, so that only the base class
// could meet the manager after it was destroyed.
class SlowStartMgr : public BaseAsyncMgr {
protected:
    // Sleeps 20 ms and touches no member.
    QCoro::Task<> initInternal() override { co_await QCoro::sleepFor(std::chrono::milliseconds(20)); }
};

// The start task outlives its manager; awaiting it afterwards throws OwnerGone, which the inner
// lambda turns into true.
TEST(BaseAsyncMgrTest, AManagerDestroyedWhileStartingIsLeftAloneWhenItsStartResumes) {
    auto manager = std::make_unique<SlowStartMgr>();
    QCoro::Task<bool> starting = manager->init();
    manager.reset();
    const bool endedAsGone = test::await([](QCoro::Task<bool> start) -> QCoro::Task<bool> {
        try {
            co_await std::move(start);
        } catch (const OwnerGone &) {
            co_return true;
        }
        co_return false;
    }(std::move(starting)));
    EXPECT_TRUE(endedAsGone);
}

// The failed start logs a debug "init (" line, a warning "initError (" line, the exception text as
// "Msg: boom", then stack trace lines, all tagged with the class name.
TEST(BaseAsyncMgrTest, AFailedStartLogsTwoWarningsUnderTheClassName) {
    test::TempLogFolder logs;
    QStringList journal;
    FakeMgr mgr("a", &journal);
    mgr.failInternal = true;
    EXPECT_TRUE(test::await(mgr.init()));
    const QStringList lines = logs.todayLines("main");
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains("[DEBUG/FakeMgr][main]: init (")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("[WARNING/FakeMgr][main]: initError (")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Msg: boom");
    const QString all = lines.join("\n");
    EXPECT_TRUE(all.contains("[WARNING/FakeMgr][main]: initError, stackTrace #0 "));
}

// A manager nobody awaits whose hook throws is logged at ERROR as an unhandled error of an
// unawaited task; a throwing plain step is logged under "init" with its name; later steps still
// run.
TEST(InitMgrTest, AThrowingHookOfAManagerNobodyAwaitsIsLoggedAtErrorLevelAndTheSequenceGoesOn) {
    test::TempLogFolder logs;
    QStringList journal;
    FakeMgr prefs("prefs", &journal);
    prefs.failInternal = true;
    prefs.failHook = true;
    FakeMgr next("next", &journal);
    test::await(InitMgr::runSteps(
        {{&prefs, {}, {}, false},
         {nullptr, [] { throw std::runtime_error("no player library"); }, "playerBinding", true},
         {&next, {}, {}, false}}));
    EXPECT_TRUE(prefs.dataReady());
    EXPECT_TRUE(next.dataReady());
    const QString all = logs.todayLines("main").join("\n");
    EXPECT_TRUE(all.contains("[ERROR/FakeMgr][main]: unhandled error in a task started without awaiting"))
        << all.toStdString();
    EXPECT_TRUE(all.contains("Msg: hook failed"));
    EXPECT_TRUE(all.contains("[ERROR/init][main]: playerBinding failed"));
    EXPECT_TRUE(all.contains("Msg: no player library"));
}

// Exceptions that are no std::exception, an int from the hook and a QString from a step, are each
// logged as "Msg: unknown error", hence the count of 2.
TEST(InitMgrTest, AnyKindOfExceptionOfAStepIsLoggedAndTheSequenceGoesOn) {
    test::TempLogFolder logs;
    QStringList journal;
    FakeMgr awaited("awaited", &journal);
    awaited.failInternal = true;
    awaited.failHookWithInt = true;
    FakeMgr next("next", &journal);
    test::await(InitMgr::runSteps({{&awaited, {}, {}, true},
                                   {nullptr, [] { throw QStringLiteral("not an exception"); }, "sync", true},
                                   {&next, {}, {}, true}}));
    EXPECT_TRUE(next.dataReady());
    const QString all = logs.todayLines("main").join("\n");
    EXPECT_TRUE(all.contains("[ERROR/FakeMgr][main]: init failed")) << all.toStdString();
    EXPECT_TRUE(all.contains("[ERROR/init][main]: sync failed")) << all.toStdString();
    EXPECT_EQ(all.count("Msg: unknown error"), 2) << all.toStdString();
}

// Pins the default start-up order; a manager step is named by its tag(), a plain step by its name.
TEST(InitMgrTest, StartUpOrderAndWhatIsAwaited) {
    const QList<std::pair<QString, bool>> expected{
        {"SpUtil", false},
        {"PinyinTable", false},
        {"LanguageRegionRepo", true},
        {"Environment", true},
        {"Business", true},
        {"DatabaseManager", true},
        {"LocalAppsRepo", true},
        {"Windows3DModRepo", true},
        {"GamingManager", true},
        {"WindowsAutoTask", true},
        {"Windows3DMediaRepo", false},
        {"WindowsVideoShaderRepo", false},
        {"SteloOta", true},
        {"playerBinding", true},
        {"ReportManager", false},
    };
    QList<std::pair<QString, bool>> actual;
    for (const InitStep &step : InitMgr::defaultSteps()) {
        actual.append({step.manager != nullptr ? step.manager->tag() : step.name, step.awaited});
    }
    EXPECT_EQ(actual, expected);
}

} // namespace
} // namespace stelo

#include "base_async_mgr_test.moc"
