#include "manager/mod/game_operation_gate.h"
#include "manager/mod/scoped_mark.h"
#include "support/await.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace stelo {
namespace {

using namespace std::chrono_literals;

TEST(GameOperationGate, IdenticalCallsShareOneRunAndOthersWaitTheirTurn) {
    GameOperationGate gate;
    QStringList trace;
    int runs = 0;
    auto install = [&](QString who) -> std::function<QCoro::Task<int>()> {
        return [&, who]() -> QCoro::Task<int> {
            ++runs;
            trace << who + QStringLiteral(" start");
            co_await QCoro::sleepFor(20ms);
            trace << who + QStringLiteral(" end");
            co_return runs;
        };
    };
    auto all = [&]() -> QCoro::Task<QList<int>> {
        auto first = gate.run<int>(1, QStringLiteral("install"), install(QStringLiteral("install")));
        auto twin = gate.run<int>(1, QStringLiteral("install"), install(QStringLiteral("twin")));
        auto remove = gate.run<int>(1, QStringLiteral("delete"), install(QStringLiteral("delete")));
        auto other = gate.run<int>(2, QStringLiteral("install"), install(QStringLiteral("other")));
        EXPECT_TRUE(gate.isBusy(1));
        QList<int> results;
        results << co_await std::move(first) << co_await std::move(twin) << co_await std::move(remove)
                << co_await std::move(other);
        co_return results;
    };
    const QList<int> results = test::await(all());

    EXPECT_EQ(runs, 3);
    EXPECT_EQ(results.at(0), results.at(1)) << "the twin got the first call's result";
    EXPECT_GT(trace.indexOf(QStringLiteral("delete start")), trace.indexOf(QStringLiteral("install end")))
        << trace.join(QStringLiteral(", ")).toStdString();
    EXPECT_LT(trace.indexOf(QStringLiteral("other start")), trace.indexOf(QStringLiteral("install end")))
        << "another game does not wait";
    EXPECT_FALSE(gate.isBusy(1));
}

// A game's end, a quick second start and the list's clean-up ask for these in this order; each
// must run, in that order, and only a twin right behind its original shares its run.
TEST(GameOperationGate, CallsRunInTheOrderAskedAndOnlyTheLastQueuedIsShared) {
    GameOperationGate gate;
    QStringList trace;
    auto step = [&](QString name) -> std::function<QCoro::Task<QString>()> {
        return [&, name]() -> QCoro::Task<QString> {
            trace << name;
            co_await QCoro::sleepFor(5ms);
            co_return name;
        };
    };
    auto all = [&]() -> QCoro::Task<QStringList> {
        std::vector<QCoro::Task<QString>> calls;
        calls.push_back(gate.run<QString>(1, QStringLiteral("place"), step(QStringLiteral("place 1"))));
        calls.push_back(gate.run<QString>(1, QStringLiteral("remove"), step(QStringLiteral("remove"))));
        calls.push_back(gate.run<QString>(1, QStringLiteral("place"), step(QStringLiteral("place 2"))));
        calls.push_back(gate.run<QString>(1, QStringLiteral("place"), step(QStringLiteral("place twin"))));
        calls.push_back(gate.runForAll<QString>({2, 1, 2}, step(QStringLiteral("delete all"))));
        calls.push_back(gate.run<QString>(2, QStringLiteral("place"), step(QStringLiteral("place other"))));
        calls.push_back(gate.run<QString>(1, QStringLiteral("place"), step(QStringLiteral("place 3"))));
        QStringList results;
        for (QCoro::Task<QString> &call : calls) {
            results << co_await std::move(call);
        }
        co_return results;
    };
    const QStringList results = test::await(all());

    ASSERT_EQ(trace.size(), 6);
    EXPECT_EQ(trace.mid(0, 4), (QStringList{"place 1", "remove", "place 2", "delete all"}));
    QStringList afterTheDeletion = trace.mid(4);
    afterTheDeletion.sort();
    EXPECT_EQ(afterTheDeletion, (QStringList{"place 3", "place other"})) << "both games wait for it";
    EXPECT_EQ(results, (QStringList{"place 1", "remove", "place 2", "place 2", "delete all", "place other",
                                    "place 3"}));
    EXPECT_FALSE(gate.isBusy(1));
    EXPECT_FALSE(gate.isBusy(2));
}

// The gate goes with its owner while calls wait: the running one finishes its own work, the
// waiting ones end with OwnerGone without touching the gate again (the sanitizer build sees it).
TEST(GameOperationGate, CallsOutlivingTheGateEndWithOwnerGone) {
    auto gate = std::make_unique<GameOperationGate>();
    auto slow = []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(5ms);
        co_return 1;
    };
    auto first = gate->run<int>(1, QStringLiteral("remove"), slow);
    auto twin = gate->run<int>(1, QStringLiteral("remove"), slow);
    auto second = gate->run<int>(1, QStringLiteral("place"), slow);
    auto all = gate->runForAll<int>({1}, slow);
    gate.reset();

    EXPECT_EQ(test::await(std::move(first)), 1);
    EXPECT_EQ(test::await(std::move(twin)), 1);
    EXPECT_THROW(test::await(std::move(second)), OwnerGone);
    EXPECT_THROW(test::await(std::move(all)), OwnerGone);
}

TEST(GameOperationGate, AFailedOperationReleasesTheGameAndMarks) {
    GameOperationGate gate;
    QStringList marks;
    auto failing = [&]() -> QCoro::Task<int> {
        ScopedMark mark([&] { marks << QStringLiteral("busy"); },
                        [&] { marks.removeAll(QStringLiteral("busy")); });
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("database gone");
    };
    EXPECT_THROW(test::await(gate.run<int>(1, QStringLiteral("install"), failing)), std::runtime_error);
    EXPECT_TRUE(marks.isEmpty());
    EXPECT_FALSE(gate.isBusy(1));
    EXPECT_EQ(
        test::await(gate.run<int>(1, QStringLiteral("install"), []() -> QCoro::Task<int> { co_return 5; })),
        5);
}

} // namespace
} // namespace stelo
