#include "support/temp_log_folder.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/screen_adapter.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(SteloRouterTest, StartsAtTheFirstTabAndIsBuiltOnce) {
    EXPECT_EQ(SteloRouter::initialLocation(), "/game");
    EXPECT_EQ(SteloRouterConfig::getConfig(), SteloRouterConfig::getConfig());
    const SteloRouter router;
    EXPECT_EQ(router.location(), "/game");
    EXPECT_EQ(router.page(), SteloRouter::Page::Shell);
    EXPECT_EQ(router.branchIndex(), 0);
}

TEST(SteloRouterTest, RoutesAndTheirParameters) {
    struct Case {
        QString location;
        QVariant extra;
        bool ok;
        SteloRouter::Page page;
        int branch;
        int index;
        int playListSize;
    };
    const QList<Case> cases{
        {"/lite", {}, true, SteloRouter::Page::Lite, 0, 0, 0},
        {"/video_player", {}, true, SteloRouter::Page::VideoPlayer, 0, 0, 0},
        {"/video_player?index=3", QVariantList{1, 2, 3, 4}, true, SteloRouter::Page::VideoPlayer, 0, 3, 4},
        {"/video_player?index=abc", {}, false, SteloRouter::Page::Error, 0, 0, 0},
        {"/video_player?index=", {}, false, SteloRouter::Page::Error, 0, 0, 0},
        {"/game", {}, true, SteloRouter::Page::Shell, 0, 0, 0},
        {"/game/detail", {}, true, SteloRouter::Page::Shell, 0, 0, 0},
        {"/video3d", {}, true, SteloRouter::Page::Shell, 1, 0, 0},
        {"/videoOrvex", {}, true, SteloRouter::Page::Shell, 2, 0, 0},
        {"/model3d", {}, true, SteloRouter::Page::Shell, 3, 0, 0},
        {"/modelViewer", {}, true, SteloRouter::Page::Shell, 4, 0, 0},
        {"/video3d/detail", {}, false, SteloRouter::Page::Error, 0, 0, 0},
        {"/nowhere", {}, false, SteloRouter::Page::Error, 0, 0, 0},
    };
    test::TempLogFolder logs;
    for (const Case &c : cases) {
        SteloRouter router;
        EXPECT_EQ(router.go(c.location, c.extra), c.ok) << c.location.toStdString();
        EXPECT_EQ(router.page(), c.page) << c.location.toStdString();
        EXPECT_EQ(router.location(), c.location);
        if (c.page == SteloRouter::Page::Shell) {
            EXPECT_EQ(router.branchIndex(), c.branch) << c.location.toStdString();
        }
        if (c.page == SteloRouter::Page::VideoPlayer) {
            EXPECT_EQ(router.videoIndex(), c.index) << c.location.toStdString();
            EXPECT_EQ(router.playList().size(), c.playListSize) << c.location.toStdString();
        }
        EXPECT_EQ(router.error().isEmpty(), c.ok) << c.location.toStdString();
    }
    // A route that cannot be shown is logged as an error.
    EXPECT_TRUE(
        logs.todayLines("main").join("\n").contains("[ERROR/SteloRouter][main]: cannot show /nowhere"));
}

TEST(SteloRouterTest, EachBranchKeepsItsLocation) {
    SteloRouter router;
    router.go("/game/detail");
    router.go("/model3d");
    router.goBranch(0);
    EXPECT_EQ(router.location(), "/game/detail");
    router.goBranch(3);
    EXPECT_EQ(router.location(), "/model3d");
    router.goBranch(7);
    EXPECT_EQ(router.location(), "/model3d");
}

TEST(ScreenAdapterTest, ProportionalTakesTheSmallerScaleElseTheFixedFactor) {
    struct Case {
        QSizeF design;
        bool proportional;
        qreal fixed;
        QSizeF window;
        qreal expected;
    };
    const QList<Case> cases{
        {{1430, 1300}, true, 1, {1430, 1300}, 1},    {{1430, 1300}, true, 1, {715, 1300}, 0.5},
        {{1430, 1300}, true, 1, {2860, 650}, 0.5},   {{1430, 1300}, true, 1, {0, 0}, 1},
        {{1920, 1080}, false, 0.6, {960, 600}, 0.6}, {{1920, 1080}, false, 0.6, {3840, 2160}, 0.6},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(ScreenAdapter::scaleFor(c.design, c.proportional, c.fixed, c.window), c.expected);
    }
    ScreenAdapter adapter;
    adapter.setDesignSize({1430, 1300});
    adapter.setProportional(true);
    int changes = 0;
    QObject::connect(&adapter, &ScreenAdapter::scaleChanged, [&] { ++changes; });
    adapter.setWindowSize({715, 650});
    EXPECT_DOUBLE_EQ(adapter.scale(), 0.5);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace stelo
