#include "manager/base/base_async_mgr.h"
#include "manager/init/init_mgr.h"

#include <QCoroTask>
#include <QCoroTimer>

#include "support/await.h"
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace stelo {
namespace {

// A manager whose start-up can be held open, made to fail, and recorded.
class FakeMgr : public BaseAsyncMgr {
public:
    explicit FakeMgr(QString name, QStringList *journal) : m_name(std::move(name)), m_journal(journal) {}

    bool failInternal = false;
    bool failHook = false;
    int delayMs = 0;
    int internalRuns = 0;

protected:
    QCoro::Task<> initInternal() override
    {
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

    QCoro::Task<> initError(std::exception_ptr error, QString stackTrace) override
    {
        m_journal->append(m_name + QStringLiteral(":hook"));
        if (failHook) {
            throw std::runtime_error("hook failed");
        }
        co_await BaseAsyncMgr::initError(error, stackTrace);
    }

private:
    QString m_name;
    QStringList *m_journal;
};

TEST(BaseAsyncMgrTest, InitRunsOnceAndReportsWhetherItRan)
{
    QStringList journal;
    FakeMgr mgr("a", &journal);
    EXPECT_FALSE(mgr.dataReady());
    EXPECT_TRUE(test::await(mgr.init()));
    EXPECT_TRUE(mgr.dataReady());
    EXPECT_FALSE(test::await(mgr.init()));
    EXPECT_EQ(mgr.internalRuns, 1);
}

TEST(BaseAsyncMgrTest, FailingStartStillReleasesEveryWaiter)
{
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

TEST(BaseAsyncMgrTest, ThrowingHookMarksReadyAndRethrows)
{
    QStringList journal;
    FakeMgr mgr("a", &journal);
    mgr.failInternal = true;
    mgr.failHook = true;
    EXPECT_THROW(test::await(mgr.init()), std::runtime_error);
    EXPECT_TRUE(mgr.dataReady());
}

TEST(InitMgrTest, AwaitsOnlyTheStepsMarkedAwaited)
{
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
    EXPECT_EQ(journal, (QStringList{"detached:start", "awaited:start", "awaited:end", "last:start", "last:end"}));
    test::await(detached.waitForDataReady());
    EXPECT_EQ(journal.last(), "detached:end");
}

} // namespace
} // namespace stelo
