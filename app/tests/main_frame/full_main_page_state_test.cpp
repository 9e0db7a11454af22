/*
 * Tests the full main page's tray and tab behaviour against a fake tray installed through
 * TrayIconService before the page starts, so every tray call lands in tray.calls. Covered: the
 * tray icon's setup, restoring a hidden window from the tray, and a destroyed page ignoring tray
 * events. Also covered: the view model's tab signals and theme-dependent tab groups, exit ending
 * the event loop in a child process, and the table of OTA auto-open decisions.
 */
#include "dimension/dimension.h"
#include "support/eventually.h"
#include "support/owned_process.h"
#include "support/temp_log_folder.h"
#include "support/ui/fake_tray.h"
#include "ui/frame/action_bar_state.h"
#include "ui/page/main/full_main_page_state.h"
#include "ui/router_config/route_match.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace stelo {
namespace {

class FullMainPageStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake must be installed before start(), so the icon, tooltip and menu setup calls are
        // recorded in tray.calls.
        TrayIconService::setInstance(&tray);
        window.resize(320, 200);
        window.show();
        // The window must be shown and exposed first, so the restore tests start from a visible
        // window that hide() can take down.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kFramesWaitMs));
        state = std::make_unique<FullMainPageState>();
        state->setWindow(&window);
        state->start();
    }

    void TearDown() override {
        // The page is destroyed while the fake tray is still installed; the instance is cleared
        // only afterwards.
        state.reset();
        TrayIconService::setInstance(nullptr);
    }

    void hide() {
        window.hide();
        ASSERT_FALSE(window.isVisible());
    }

    test::FakeTray tray;
    QWindow window;
    // Held by pointer so a test can destroy the page partway through.
    std::unique_ptr<FullMainPageState> state;
};

TEST_F(FullMainPageStateTest, StartPutsTheTrayIconUpAndReadiesTheViewModel) {
    EXPECT_EQ(tray.calls, (QStringList{"setIcon images/stelo_icon.ico", "setToolTip 3D Parallax Harbor",
                                       "setContextMenu open=Open,exit=Quit"}));
    EXPECT_EQ(state->viewModel()->pageState(), PageState::normal);
    EXPECT_EQ(state->viewModel()->selectTab(), static_cast<int>(FullPageTab::game));
}

TEST_F(FullMainPageStateTest, LeftClickAndOpenRestoreTheHiddenWindowAnOtherKeyDoesNothing) {
    test::TempLogFolder logs;
    hide();
    tray.leftDown();
    EXPECT_TRUE(window.isVisible());

    hide();
    tray.choose("open");
    EXPECT_TRUE(window.isVisible());

    hide();
    tray.choose("settings");
    EXPECT_FALSE(window.isVisible());
    tray.rightUp();
    // Releasing the right button opens no menu; pressing it does, and neither destroys the tray.
    EXPECT_FALSE(tray.calls.contains("popUpContextMenu"));
    tray.rightDown();
    EXPECT_EQ(tray.calls.last(), "popUpContextMenu");
    EXPECT_FALSE(tray.calls.contains("destroy"));

    // Today's "main" log in the temporary folder must hold a line for every handled tray event,
    // including the ignored "settings" choice.
    const QString lines = logs.todayLines("main").join("\n");
    for (const char *line :
         {"onTrayIconMouseDown", "onTrayMenuItemClick open Open", "onTrayMenuItemClick settings settings",
          "onTrayIconRightMouseUp", "onTrayIconRightMouseDown"}) {
        EXPECT_TRUE(lines.contains(line)) << line;
    }
}

TEST_F(FullMainPageStateTest, AGonePageNoLongerListens) {
    hide();
    // The page goes while the window is hidden, so a later left click must find no listener and
    // the window stays hidden.
    state.reset();
    tray.leftDown();
    EXPECT_FALSE(window.isVisible());
}

TEST(FullMainPageViewModelTest, SelectTabNotifiesEveryTime) {
    FullMainPageViewModel model;
    int notified = 0;
    // Each call must emit the signal even if the value is unchanged: two calls give a count of 2.
    QObject::connect(&model, &FullMainPageViewModel::selectTabChanged, [&] { ++notified; });
    model.setSelectTab(static_cast<int>(FullPageTab::game));
    model.setSelectTab(static_cast<int>(FullPageTab::video3d));
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(model.selectTab(), static_cast<int>(FullPageTab::video3d));
}

TEST(FullMainPageViewModelTest, TheBravaThemeShowsTheGameGroupOnly) {
    // Flattens the groups into "Title: tab, tab" lines, for example "Video: 3D Video Player, Orvex
    // Video 3D".
    const auto tabsOf = [](const QVariantList &groups) {
        QStringList shown;
        for (const QVariant &group : groups) {
            QStringList tabs;
            for (const QVariant &tab : group.toMap().value("tabs").toList()) {
                tabs << tab.toMap().value("text").toString();
            }
            shown << group.toMap().value("title").toString() + ": " + tabs.join(", ");
        }
        return shown;
    };
    EXPECT_EQ(tabsOf(FullMainPageViewModel::tabGroups()),
              (QStringList{"Game: My Games", "Video: 3D Video Player, Orvex Video 3D"}));
    // The fifth field selects the brava theme, which drops the Video group; initDimension() runs
    // again afterwards so later tests do not run under it.
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "brava"});
    EXPECT_EQ(tabsOf(FullMainPageViewModel::tabGroups()), (QStringList{"Game: My Games"}));
    Dimension::getInstance().initDimension();
}

// Runs only as the child of the test below: chooses "exit" and ends with the event loop's code.
TEST(TrayExitChild, DISABLED_ExitEndsTheEventLoop) {
    test::FakeTray tray;
    TrayIconService::setInstance(&tray);
    QWindow window;
    FullMainPageState state;
    state.setWindow(&window);
    state.start();
    // The zero timer queues the choice so it runs inside exec(); std::exit then ends the process
    // with the loop's code, after printing the last tray call.
    QTimer::singleShot(0, [&tray] { tray.choose("exit"); });
    const int code = QApplication::exec();
    std::printf("tray %s, event loop ended with %d\n", qPrintable(tray.calls.last()), code);
    std::fflush(stdout);
    std::exit(code);
}

TEST(TrayExitTest, ExitQuitsTheApplicationWithCodeZero) {
    test::OwnedProcess child;
    // Reruns this binary with disabled tests allowed and filtered to the child, so quitting the
    // application ends only that process.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=TrayExitChild.*"});
    ASSERT_TRUE(child.waitForFinished(test::kFramesWaitMs));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("tray destroy, event loop ended with 0")) << out.toStdString();
}

TEST(OtaAutoOpenTest, ForcedUpdatesOpenEveryTimeButNeverStack) {
    using T = OtaUpdateType;
    using A = OtaAutoOpen;
    struct Case {
        bool accepted;
        T type;
        bool full;
        bool shownBefore;
        bool open;
        bool openForced;
        A expected;
    };
    // Rows read in Case order. A forced update opens even when shown before. A forced update
    // already open but not forced becomes makeForced. Anything unaccepted, or not full, gives
    // nothing.
    const QList<Case> cases{
        {false, T::force, true, false, false, false, A::nothing},
        {true, T::none, true, false, false, false, A::nothing},
        {true, T::normal, true, false, false, false, A::openNormal},
        {true, T::normal, true, true, false, false, A::nothing},
        {true, T::normal, true, false, true, false, A::nothing},
        {true, T::normal, false, false, false, false, A::nothing},
        {true, T::force, true, false, false, false, A::openForced},
        {true, T::force, true, true, false, false, A::openForced},
        {true, T::force, true, true, true, true, A::nothing},
        {true, T::force, true, true, true, false, A::makeForced},
        {true, T::force, false, false, false, false, A::nothing},
    };
    for (const Case &c : cases) {
        const OtaAutoOpenInput input{c.accepted, c.type, c.full, c.shownBefore, c.open, c.openForced};
        // Streams every input so a failing row can be told apart.
        EXPECT_EQ(ActionBarState::decide(input), c.expected)
            << c.accepted << " " << toText(c.type).toStdString() << " " << c.full << " " << c.shownBefore
            << " " << c.open << " " << c.openForced;
    }
}

} // namespace
} // namespace stelo
