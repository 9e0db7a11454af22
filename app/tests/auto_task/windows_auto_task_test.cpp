/*
 * Tests WindowsAutoTask, the periodic job that reloads the library, checks the mod list and checks
 * for the edition's own update. A fixture replaces each service with a recorder that appends its
 * name to calls, so order and repeats can be asserted. Values sent through autoLoadingChanged are
 * collected in autoLoading. The code's own log lines, read back from a temporary log folder, show
 * which internal steps ran. The task creates the fake connectivity monitor through the
 * connectivity factory, and the fixture keeps a raw pointer to it to push changes.
 */
#include "manager/auto_task/windows_auto_task.h"
#include "support/eventually.h"

#include "auto_task/fake_connectivity.h"
#include "support/await.h"
#include "support/scoped_variant.h"
#include "support/temp_log_folder.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace stelo {
namespace {

using namespace std::chrono_literals;
using Kinds = QList<ConnectivityKind>;

// Services that record what a run asks for, with the period and connectivity the test sets.
class AutoTaskTest : public ::testing::Test {
protected:
    // The services capture this, so the fixture must outlive every task it builds.
    std::unique_ptr<WindowsAutoTask> task(std::chrono::milliseconds period,
                                          Kinds kinds = {ConnectivityKind::wifi}) {
        AutoTaskServices services;
        services.updateDuration = [period] {
            return period;
        };
        services.loadLibrary = [this]() -> QCoro::Task<> {
            calls.append(QStringLiteral("library"));
            if (libraryFails) {
                // Thrown before the gate, so a failing load never waits.
                throw std::runtime_error("database is locked");
            }
            // Only the first load waits on the gate; later loads go straight through.
            if (libraryGate && calls.count(QStringLiteral("library")) == 1) {
                co_await *libraryGate;
            }
        };
        services.checkModList = [this]() -> QCoro::Task<> {
            calls.append(QStringLiteral("modList"));
            co_return;
        };
        services.checkOta = [this](ModuleType type) -> QCoro::Task<> {
            calls.append(QStringLiteral("ota ") + moduleTypeName(type));
            co_return;
        };
        services.connectivity = [this, kinds] {
            auto monitor = std::make_unique<test::FakeConnectivity>(kinds);
            // The task owns the monitor, so this raw pointer is valid only while that task lives.
            this->connectivity = monitor.get();
            return monitor;
        };
        auto created = std::make_unique<WindowsAutoTask>(std::move(services));
        QObject::connect(created.get(), &WindowsAutoTask::autoLoadingChanged,
                         [this](bool loading) { autoLoading.append(loading); });
        return created;
    }

    QStringList logLines() const { return logs.todayLines(QStringLiteral("main")); }
    qsizetype logCount(const QString &message) const {
        // A line ends with the place that logged it: "...[main]: <message> (<file>:<line>:<column>)".
        const QString text = QStringLiteral("][main]: ") + message + QStringLiteral(" (");
        const QStringList lines = logLines();
        return std::count_if(lines.cbegin(), lines.cend(),
                             [&](const QString &line) { return line.contains(text); });
    }

    test::TempLogFolder logs;
    QStringList calls;
    QList<bool> autoLoading;
    bool libraryFails = false;
    // Holds the first library load until the test finishes it.
    std::optional<QFuture<void>> libraryGate;
    test::FakeConnectivity *connectivity = nullptr;
};

TEST_F(AutoTaskTest, PeriodIsADayInProductionAndBetaAndFiveMinutesInTest) {
    // true gives 86 400 000 ms, which is 24 h; false gives 300 000 ms, which is 5 min.
    EXPECT_EQ(autoTaskPeriod(true), 86'400'000ms);
    EXPECT_EQ(autoTaskPeriod(false), 300'000ms);
}

TEST_F(AutoTaskTest, NothingRunsAtStartThenEachPeriodRescansChecksTheListAndTheOwnUpdate) {
    test::ScopedVariant full({"cn", "quorra", "stelo", "test", "official"});
    const auto autoTask = task(150ms);
    test::await(autoTask->init());
    // init schedules the timer without running a cycle at once.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(autoTask->autoLoading());

    // Six calls are two full cycles of three steps, which needs at least two firings of the 150 ms
    // timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() >= 6; }, test::kFramesWaitMs));
    EXPECT_EQ(calls.mid(0, 6),
              (QStringList{"library", "modList", "ota stelo", "library", "modList", "ota stelo"}));
    ASSERT_GE(autoLoading.size(), 4);
    // Each run sets autoLoading true at its start and false at its end.
    EXPECT_EQ(autoLoading.mid(0, 4), (QList<bool>{true, false, true, false}));
    for (const char *line : {"_scheduleTimer", "_onDurationTime", "_update", "_initNetworkChangeListener"}) {
        EXPECT_GE(logCount(QString::fromUtf8(line)), 1) << line;
    }
}

TEST_F(AutoTaskTest, TheUpdateCheckAsksForTheEditionsOwnModule) {
    const struct {
        const char *product;
        QString expected;
    } cases[] = {{"stelo", "ota stelo"}, {"steloLite", "ota steloLite"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        test::ScopedVariant edition({"cn", "quorra", c.product, "production", "official"});
        calls.clear();
        const auto autoTask = task(20ms);
        test::await(autoTask->init());
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() >= 3; }, test::kFramesWaitMs));
        EXPECT_EQ(calls[2], c.expected);
    }
}

TEST_F(AutoTaskTest, AFailedRescanStillEndsAutoLoadingAndTheTimerGoesOn) {
    libraryFails = true;
    const auto autoTask = task(40ms);
    test::await(autoTask->init());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return calls.count(QStringLiteral("library")) >= 2; }, test::kFramesWaitMs));
    // The load throws before modList, so the rest of that run is skipped.
    EXPECT_FALSE(calls.contains(QStringLiteral("modList")));
    // A failed run still sets autoLoading back to false.
    EXPECT_EQ(autoLoading.mid(0, 4), (QList<bool>{true, false, true, false}));
    EXPECT_FALSE(autoTask->autoLoading());
    EXPECT_GE(logCount(QStringLiteral("_update failed")), 1);
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("database is locked")));
}

TEST_F(AutoTaskTest, ARunThatFindsTheLastOneGoingIsSkipped) {
    QPromise<void> gate;
    gate.start();
    libraryGate = gate.future();
    const auto autoTask = task(30ms);
    test::await(autoTask->init());
    // With a 30 ms period and the first load held, later firings find that run still going and log
    // the skip; 10 s leaves room for slow machines.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return logCount(QStringLiteral("_update skipped: the previous run has not ended")) >= 2; },
        10000));
    // Skipped runs call no service, so only the held load is recorded.
    EXPECT_EQ(calls, QStringList{"library"});
    EXPECT_TRUE(autoTask->autoLoading());

    // Finishing the gate lets the first run go on to modList and the update check, and a later
    // firing starts a second load.
    gate.finish();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return calls.count(QStringLiteral("library")) >= 2; }, test::kFramesWaitMs));
    EXPECT_EQ(calls.mid(0, 3),
              (QStringList{"library", "modList", QStringLiteral("ota ") + moduleTypeName(ownModuleType())}));
    // autoLoading stays true across the skips, so only one true/false pair comes before the second
    // run.
    EXPECT_EQ(autoLoading.mid(0, 2), (QList<bool>{true, false}));
}

TEST_F(AutoTaskTest, TheFirstConnectionIsNotedOncePerProcess) {
    const struct {
        const char *label;
        Kinds first;
        QList<Kinds> changes;
        // The log line that comes right before "_onNetworkFirstConnect".
        QString before;
    } cases[] = {
        {"connected at start",
         {ConnectivityKind::wifi},
         {{ConnectivityKind::none}, {ConnectivityKind::ethernet}},
         "checkConnectivity wifi"},
        {"connected later",
         {ConnectivityKind::none},
         {{ConnectivityKind::wifi}, {ConnectivityKind::none}, {ConnectivityKind::mobile}},
         "onConnectivityChanged wifi"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        test::TempLogFolder caseLogs;
        // A one-hour period keeps the timer from firing here, so only connectivity drives the log.
        const auto autoTask = task(1h, c.first);
        test::await(autoTask->init());
        for (const Kinds &kinds : c.changes) {
            connectivity->change(kinds);
        }
        // The lines are read right after the changes with no wait, so the test relies on each
        // change being handled as it is emitted.
        const QStringList lines = caseLogs.todayLines(QStringLiteral("main"));
        const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.contains(QStringLiteral("][main]: _onNetworkFirstConnect ("));
        });
        ASSERT_NE(first, lines.cend());
        EXPECT_TRUE((first - 1)->contains(QStringLiteral("][main]: ") + c.before + QStringLiteral(" (")))
            << (first - 1)->toStdString();
        // The later reconnections, ethernet in the first case and mobile in the second, must not
        // log the first connection again.
        EXPECT_EQ(std::count_if(lines.cbegin(), lines.cend(),
                                [](const QString &line) {
                                    return line.contains(QStringLiteral("][main]: _onNetworkFirstConnect ("));
                                }),
                  1);
    }
}

} // namespace
} // namespace stelo
