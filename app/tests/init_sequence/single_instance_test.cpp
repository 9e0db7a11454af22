// The built application started again on the same data folder, on an X server of the test's own
// with a window manager: the later start hands over to the running one, which shows its window as
// the tray's "open" does, and ends before it starts anything that reads the folder. Starts on
// another data folder run beside it, two starts at once leave one running, and a crashed
// instance's lock and socket do not stop the next start, while a running one that does not answer
// is never run beside.

#include "flavors/f.h"
#include "support/eventually.h"
#include "support/private_display.h"
#include "support/temp_prefix.h"
#include "support/x_client.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace stelo {
namespace {

using test::XClient;

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(display.name().isEmpty()) << display.error().toStdString();
        ASSERT_TRUE(x.connected());
        ASSERT_TRUE(runtime.isValid());
    }

    void TearDown() override {
        for (const auto &app : apps) {
            app->kill();
            app->waitForFinished(test::kFramesWaitMs);
        }
    }

    // The application on a prefix, its output (the log's console lines) kept.
    QProcess *start(const QString &prefix) {
        auto app = std::make_unique<QProcess>();
        QProcessEnvironment environment = display.environment();
        environment.insert(QStringLiteral("WINEPREFIX"), prefix);
        // The user's runtime folder, where the instance's lock and socket lie.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        app->setProcessEnvironment(environment);
        app->setProcessChannelMode(QProcess::MergedChannels);
        app->start(QStringLiteral(STELO_APP_BINARY));
        EXPECT_TRUE(app->waitForStarted(test::kFramesWaitMs));
        apps.push_back(std::move(app));
        return apps.back().get();
    }

    // The application's managed windows once there are `count` of them shown, all as they came.
    QList<std::uint32_t> shownWindows(qsizetype count) const {
        QList<std::uint32_t> shown;
        test::eventually(
            [&] {
                shown.clear();
                for (const std::uint32_t window : x.windowsTitled(F::selfWindowTitle())) {
                    if (x.wmState(window) == XClient::Normal) {
                        shown << window;
                    }
                }
                return shown.size() >= count;
            },
            test::kFramesWaitMs);
        return shown;
    }

    static QString output(QProcess *app) { return QString::fromUtf8(app->readAll()); }

    // Ended by itself with code 0 after handing over, before the start-up sequence began.
    static void expectHandedOver(QProcess *app) {
        ASSERT_TRUE(app->state() == QProcess::NotRunning || app->waitForFinished(test::kFramesWaitMs))
            << "the later start ends";
        const QString out = output(app);
        EXPECT_EQ(app->exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(app->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("handed over to the running instance")) << out.toStdString();
        // Nothing of the preferences, the database or the game library was started.
        EXPECT_FALSE(out.contains("preInit")) << out.toStdString();
        EXPECT_FALSE(out.contains("/SpUtil]")) << out.toStdString();
    }

    QTemporaryDir runtime;
    test::PrivateDisplay display;
    XClient x{display.name()};
    test::TempPrefix prefix;
    std::vector<std::unique_ptr<QProcess>> apps;
};

TEST_F(SingleInstanceTest, ALaterStartHandsOverToTheRunningOneWhichShowsItsWindow) {
    QProcess *first = start(prefix.root());
    const QList<std::uint32_t> windows = shownWindows(1);
    ASSERT_EQ(windows.size(), 1) << output(first).toStdString();
    const std::uint32_t window = windows.first();
    x.askToIconify(window);
    ASSERT_TRUE(test::eventually([&] { return x.wmState(window) == XClient::Iconic; }, test::kFramesWaitMs));

    expectHandedOver(start(prefix.root()));
    EXPECT_TRUE(test::eventually([&] { return x.wmState(window) == XClient::Normal; }, test::kFramesWaitMs))
        << "the running one shows its window";
    EXPECT_EQ(x.windowsTitled(F::selfWindowTitle()).size(), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, AStartOnAnotherDataFolderRunsBesideIt) {
    const test::TempPrefix other;
    QProcess *first = start(prefix.root());
    QProcess *second = start(other.root());
    EXPECT_EQ(shownWindows(2).size(), 2) << output(second).toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, TwoStartsAtOnceLeaveOneRunning) {
    QProcess *one = start(prefix.root());
    QProcess *other = start(prefix.root());
    ASSERT_TRUE(test::eventually(
        [&] { return one->state() == QProcess::NotRunning || other->state() == QProcess::NotRunning; },
        test::kFramesWaitMs));
    QProcess *ended = one->state() == QProcess::NotRunning ? one : other;
    QProcess *running = ended == one ? other : one;
    expectHandedOver(ended);
    EXPECT_EQ(shownWindows(1).size(), 1);
    EXPECT_EQ(running->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, ALaterStartThatGetsNoAnswerEndsRatherThanRunBesideIt) {
    QProcess *first = start(prefix.root());
    ASSERT_EQ(shownWindows(1).size(), 1) << output(first).toStdString();
    // The running one holds its lock but can no longer be reached.
    QDir folder(runtime.path());
    const QStringList sockets =
        folder.entryList(QDir::System).filter(QRegularExpression(QStringLiteral("^stelo-[0-9a-f]+$")));
    ASSERT_EQ(sockets.size(), 1);
    ASSERT_TRUE(folder.remove(sockets.first()));

    QProcess *later = start(prefix.root());
    ASSERT_TRUE(later->waitForFinished(test::kFramesWaitMs));
    const QString out = output(later);
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(later->exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("does not answer")) << out.toStdString();
    EXPECT_FALSE(out.contains("preInit")) << out.toStdString();
    EXPECT_EQ(x.windowsTitled(F::selfWindowTitle()).size(), 1);
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, ACrashedInstanceLeavesNothingThatStopsTheNextStart) {
    QProcess *crashed = start(prefix.root());
    ASSERT_EQ(shownWindows(1).size(), 1) << output(crashed).toStdString();
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(test::kFramesWaitMs));
    // Its lock file and its socket are still there.
    EXPECT_EQ(
        QDir(runtime.path()).entryList(QDir::System | QDir::Files).filter(QStringLiteral("stelo-")).size(),
        2);
    ASSERT_TRUE(test::eventually([&] { return x.windowsTitled(F::selfWindowTitle()).isEmpty(); },
                                 test::kFramesWaitMs));

    QProcess *next = start(prefix.root());
    ASSERT_EQ(shownWindows(1).size(), 1) << output(next).toStdString();
    EXPECT_EQ(next->state(), QProcess::Running);
    // And it is the one later starts hand over to.
    expectHandedOver(start(prefix.root()));
    EXPECT_EQ(next->state(), QProcess::Running);
}

} // namespace
} // namespace stelo
