/*
 * Checks DatabaseThread, which runs the callables it is given on a worker thread named "database"
 * and hands back their results or exceptions through QCoro tasks. Each test queues many jobs
 * before awaiting any, so the observed order comes from the worker's queue. runAndWait queues its
 * closure behind the earlier jobs and blocks the caller until the closure has run. Given a time
 * bound, it can return false while the closure is still queued, and the closure then runs in its
 * turn.
 */
#include "manager/database/database_thread.h"
#include "support/await.h"

#include <QList>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace stelo {
namespace {

using test::await;

// Records what a job saw from inside the worker: its start index and the name of the thread it ran
// on.
struct JobFacts {
    int index = 0;
    QString threadName;
};

TEST(DatabaseThreadTest, JobsRunInTheOrderStartedAndHandBackResultsAndErrors) {
    DatabaseThread thread;
    QList<int> ran;
    // All 40 jobs are queued before any task is awaited, so the order checked below is the
    // worker's own.
    std::vector<QCoro::Task<JobFacts>> tasks;
    for (int index = 0; index < 40; ++index) {
        // Only worker jobs touch ran until the last task has been awaited, so the test thread
        // reads it only after every job is done.
        tasks.push_back(thread.run([&ran, index] {
            ran.append(index);
            return JobFacts{index, QThread::currentThread()->objectName()};
        }));
    }
    // An exception thrown inside the job is rethrown, with its own type and message, when the task
    // is awaited.
    auto failing = thread.run([]() -> int { throw std::invalid_argument("no such table"); });
    // A job returning nothing yields a QCoro::Task<> and still takes its place in the queue after
    // the failing one.
    QCoro::Task<> nothing = thread.run([&ran] { ran.append(-1); });
    int expected = 0;
    for (auto &task : tasks) {
        const JobFacts facts = await(std::move(task));
        EXPECT_EQ(facts.index, expected++);
        EXPECT_EQ(facts.threadName, "database");
    }
    try {
        await(std::move(failing));
        FAIL() << "no exception";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(), "no such table");
    }
    await(std::move(nothing));
    // The 40 indexed jobs plus the void job make 41 entries; the throwing job appends nothing.
    ASSERT_EQ(ran.size(), 41);
    for (int index = 0; index < 40; ++index) {
        EXPECT_EQ(ran[index], index);
    }
    EXPECT_EQ(ran.last(), -1);
}

TEST(DatabaseThreadTest, ClosingRunsEveryJobStartedBeforeAndWaitsForIt) {
    auto thread = std::make_unique<DatabaseThread>();
    int finished = 0;
    std::vector<QCoro::Task<int>> tasks;
    for (int index = 0; index < 20; ++index) {
        // Only the first job sleeps, for 50 ms, so the other 19 are still queued when runAndWait
        // is called.
        tasks.push_back(thread->run([&finished, index] {
            if (index == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return ++finished;
        }));
    }
    bool closed = false;
    // With no bound, runAndWait blocks until its closure has run, and that closure is queued after
    // all 20 jobs.
    thread->runAndWait([&closed] { closed = true; });
    EXPECT_TRUE(closed);
    // Destroying the thread after the wait leaves every earlier job complete. Their tasks still
    // deliver results afterwards, 1 to 20 in start order.
    thread.reset();
    EXPECT_EQ(finished, 20);
    int expected = 0;
    for (auto &task : tasks) {
        EXPECT_EQ(await(std::move(task)), ++expected);
    }
}

// The application's end waits for the close at most its bound, even while an earlier job holds
// the thread; the close still runs in its turn.
TEST(DatabaseThreadTest, ABoundedWaitEndsWhileAnEarlierJobHoldsTheThread) {
    DatabaseThread thread;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    QCoro::Task<int> holding = thread.run([released] {
        released.wait();
        return 1;
    });
    // The flag is a shared, atomic value because the closure can outlive the bounded call and run
    // later on the worker.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    // The holding job blocks the worker, so the 20 ms bound passes with the closure still queued
    // and the call returns false.
    EXPECT_FALSE(thread.runAndWait([ran] { *ran = true; }, std::chrono::milliseconds(20)));
    EXPECT_FALSE(*ran);
    release.set_value();
    EXPECT_EQ(await(std::move(holding)), 1);
    // This call queues behind the earlier closure, so its returning true means that closure has
    // also run.
    EXPECT_TRUE(thread.runAndWait([] {}, std::chrono::minutes(1)));
    EXPECT_TRUE(*ran);
}

} // namespace
} // namespace stelo
