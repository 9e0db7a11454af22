#include "manager/database/database_thread.h"
#include "support/await.h"

#include <QList>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace stelo {
namespace {

using test::await;

struct JobFacts {
    int index = 0;
    QString threadName;
};

TEST(DatabaseThreadTest, JobsRunInTheOrderStartedAndHandBackResultsAndErrors) {
    DatabaseThread thread;
    QList<int> ran;
    std::vector<QCoro::Task<JobFacts>> tasks;
    for (int index = 0; index < 40; ++index) {
        tasks.push_back(thread.run([&ran, index] {
            ran.append(index);
            return JobFacts{index, QThread::currentThread()->objectName()};
        }));
    }
    auto failing = thread.run([]() -> int { throw std::invalid_argument("no such table"); });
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
        tasks.push_back(thread->run([&finished, index] {
            if (index == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return ++finished;
        }));
    }
    bool closed = false;
    thread->runAndWait([&closed] { closed = true; });
    EXPECT_TRUE(closed);
    thread.reset();
    EXPECT_EQ(finished, 20);
    int expected = 0;
    for (auto &task : tasks) {
        EXPECT_EQ(await(std::move(task)), ++expected);
    }
}

} // namespace
} // namespace stelo
