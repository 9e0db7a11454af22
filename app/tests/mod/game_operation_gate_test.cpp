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
