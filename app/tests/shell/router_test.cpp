/*
 * Exercises the routing parts without a window. RouteParser turns a location into a page, a branch
 * and query values, and turns values back into a location. SteloRouter keeps a top-level page, a
 * stack per branch and the player pushed over the shell, and emits signals as pages move. Separate
 * tests cover the fade transition's curves, the route observer's log lines and ScreenAdapter's
 * scale. Most tests build a SteloRouter of their own rather than using the shared config, and the
 * tests that read logs wrap themselves in a TempLogFolder and search today's main log.
 */
#include "support/temp_log_folder.h"
#include "ui/router_config/fade_transition.h"
#include "ui/router_config/stelo_route_observer.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/screen_adapter.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// initialLocation and a fresh router agree on the shell at branch 0 on /game, and getConfig
// returns the same object on each call.
TEST(SteloRouterTest, StartsAtTheFirstTabAndIsBuiltOnce) {
    EXPECT_EQ(SteloRouter::initialLocation(), "/game");
    EXPECT_EQ(SteloRouterConfig::getConfig(), SteloRouterConfig::getConfig());
    const SteloRouter router;
    EXPECT_EQ(router.location(), "/game");
    EXPECT_EQ(router.page(), SteloRouter::Page::Shell);
    EXPECT_EQ(router.branchIndex(), 0);
    EXPECT_EQ(router.observer()->name(), "MyRouteObserver");
}

TEST(SteloRouterTest, LocationsParseIntoTheirPagesAndParameters) {
    using Page = RouteMatch::Page;
    // The branch is -1 for any page outside the shell. warned marks a video index that is not a
    // number and falls back to 0. The loop also requires the error text to be set exactly when the
    // page is Error.
    struct Case {
        QString location;
        Page page;
        int branch;
        std::optional<QString> gameId;
        std::optional<QString> appId;
        QString platform;
        int index;
        bool warned;
    };
    // Query values are percent-decoded: A%26B%23C%25D%2BE gives A&B#C%D+E, with the + kept as a
    // literal plus. A platform that is absent or not accepted, such as origin or Steam with a
    // capital, reads as unknown, while steam and epic stand. The text null stays a game id. Only
    // the game tab has a detail page here, so /video3d/detail is an error.
    const QList<Case> cases{
        {"/lite", Page::Lite, -1, {}, {}, {}, 0, false},
        {"/video_player", Page::VideoPlayer, -1, {}, {}, {}, 0, false},
        {"/video_player?index=3", Page::VideoPlayer, -1, {}, {}, {}, 3, false},
        {"/video_player?index=abc", Page::VideoPlayer, -1, {}, {}, {}, 0, true},
        {"/video_player?index=", Page::VideoPlayer, -1, {}, {}, {}, 0, true},
        {"/game", Page::Shell, 0, {}, {}, {}, 0, false},
        {"/video3d", Page::Shell, 1, {}, {}, {}, 0, false},
        {"/videoOrvex", Page::Shell, 2, {}, {}, {}, 0, false},
        {"/model3d", Page::Shell, 3, {}, {}, {}, 0, false},
        {"/modelViewer", Page::Shell, 4, {}, {}, {}, 0, false},
        {"/game/detail?game_id=12&app_id=570&platform=steam", Page::Shell, 0, "12", "570", "steam", 0, false},
        {"/game/detail?game_id=null&app_id=A%26B%23C%25D%2BE&platform=epic", Page::Shell, 0, "null",
         "A&B#C%D+E", "epic", 0, false},
        {"/game/detail?game_id=7&platform=origin", Page::Shell, 0, "7", {}, "unknown", 0, false},
        {"/game/detail", Page::Shell, 0, {}, {}, "unknown", 0, false},
        {"/game/detail?platform=Steam", Page::Shell, 0, {}, {}, "unknown", 0, false},
        {"/video3d/detail", Page::Error, -1, {}, {}, {}, 0, false},
        {"/nowhere", Page::Error, -1, {}, {}, {}, 0, false},
    };
    for (const Case &c : cases) {
        const RouteMatch match = RouteParser::parse(c.location);
        const std::string where = c.location.toStdString();
        EXPECT_EQ(match.page, c.page) << where;
        EXPECT_EQ(match.branch, c.branch) << where;
        EXPECT_EQ(match.gameId, c.gameId) << where;
        EXPECT_EQ(match.appId, c.appId) << where;
        EXPECT_EQ(match.platform, c.platform) << where;
        EXPECT_EQ(match.videoIndex, c.index) << where;
        // An empty index and a non-numeric one both warn. A missing index does not.
        EXPECT_EQ(!match.warning.isEmpty(), c.warned) << where;
        EXPECT_EQ(match.error.isEmpty(), c.page != Page::Error) << where;
    }
}

TEST(SteloRouterTest, DetailLocationsEncodeTheirValuesSoTheyParseBack) {
    // Escapes what would split or change the query: & and = in the game id, and #, %, + and space
    // in the app id, with space as %20 rather than +. Parsing the result gives the inputs back
    // unchanged.
    const QString location = RouteParser::gameDetailLocation("1&x=2", "a#b%c+d e", "vortia");
    EXPECT_EQ(location, "/game/detail?game_id=1%26x%3D2&app_id=a%23b%25c%2Bd%20e&platform=vortia");
    const RouteMatch match = RouteParser::parse(location);
    EXPECT_EQ(match.gameId, "1&x=2");
    EXPECT_EQ(match.appId, "a#b%c+d e");
    EXPECT_EQ(match.platform, "vortia");
    EXPECT_EQ(RouteParser::videoPlayerLocation(4), "/video_player?index=4");
}

TEST(SteloRouterTest, TopLevelPagesAndErrorsReplaceWhatIsShown) {
    test::TempLogFolder logs;
    SteloRouter router;
    EXPECT_TRUE(router.go("/lite"));
    EXPECT_EQ(router.page(), SteloRouter::Page::Lite);
    // go replaces what is shown. A bad index x still shows the player, at index 0, with a warning
    // logged, and the play list given with the call is kept.
    EXPECT_TRUE(router.go("/video_player?index=x", QVariantList{1, 2}));
    EXPECT_EQ(router.page(), SteloRouter::Page::VideoPlayer);
    EXPECT_EQ(router.videoIndex(), 0);
    EXPECT_EQ(router.playList().size(), 2);
    EXPECT_FALSE(router.go("/nowhere"));
    EXPECT_EQ(router.page(), SteloRouter::Page::Error);
    EXPECT_EQ(router.location(), "/nowhere");
    // The error page replaces the root stack, leaving a depth of 1, and a later go to a tab gets
    // back to the shell on that tab's branch.
    EXPECT_EQ(router.rootDepth(), 1);
    EXPECT_TRUE(router.go("/model3d"));
    EXPECT_EQ(router.page(), SteloRouter::Page::Shell);
    EXPECT_EQ(router.branchIndex(), 3);
    const QString lines = logs.todayLines("main").join("\n");
    EXPECT_TRUE(lines.contains("[ERROR/SteloRouter][main]: cannot show /nowhere"));
    EXPECT_TRUE(lines.contains("index is not a number: x, starting at 0"));
}

TEST(SteloRouterTest, BranchesKeepTheirStacksAndThePlayerLiesAboveTheShell) {
    SteloRouter router;
    QStringList events;
    QObject::connect(&router, &SteloRouter::branchPushed, [&](int branch, const QString &location) {
        events << QString("push %1 %2").arg(branch).arg(location);
    });
    QObject::connect(&router, &SteloRouter::branchPopped,
                     [&](int branch) { events << QString("pop %1").arg(branch); });
    QObject::connect(&router, &SteloRouter::rootPushed, [&] { events << "root push"; });
    QObject::connect(&router, &SteloRouter::rootPopped, [&] { events << "root pop"; });

    const QString detail = SteloRouter::gameDetailLocation("5", "570", "steam");
    ASSERT_TRUE(router.push(detail));
    // Switching branches keeps each branch's stack. Branch 1 shows its first page, /video3d, and
    // going back to branch 0 finds the pushed detail still on top.
    router.goBranch(1);
    EXPECT_EQ(router.location(), "/video3d");
    router.goBranch(0);
    EXPECT_EQ(router.location(), detail);
    EXPECT_EQ(router.branchStack(0), QStringList({"/game", detail}));

    // The player goes onto the root stack above the shell, at depth 2, not onto branch 0. Popping
    // it brings back the shell at the detail page.
    ASSERT_TRUE(router.push("/video_player?index=1", QVariantList{"a.mp4", "b.mp4"}));
    EXPECT_EQ(router.page(), SteloRouter::Page::VideoPlayer);
    EXPECT_EQ(router.rootDepth(), 2);
    EXPECT_EQ(router.playList().size(), 2);
    router.pop();
    EXPECT_EQ(router.page(), SteloRouter::Page::Shell);
    EXPECT_EQ(router.location(), detail);
    router.pop();
    EXPECT_EQ(router.location(), "/game");
    // The first page of a branch stays.
    router.pop();
    EXPECT_EQ(router.location(), "/game");
    // Branch switches and the pop at a branch's first page emit nothing, so the list holds only
    // one branch push, the player's root push and pop, and one branch pop.
    EXPECT_EQ(events, QStringList({"push 0 " + detail, "root push", "root pop", "pop 0"}));
    EXPECT_FALSE(router.push("/nowhere"));
    // A branch index out of range leaves the branch at 0.
    router.goBranch(7);
    EXPECT_EQ(router.branchIndex(), 0);
}

TEST(SteloRouterTest, TransitionScalesFromTheCentreAndFadesInOverTheSecondHalf) {
    struct Case {
        qreal t, scale, opacity;
    };
    // The cases fit a scale rising linearly from 0.85 to 1 (t of 0.25 adds 0.0375) and an opacity
    // held at 0 up to t of 0.5, then rising linearly to 1 (t of 0.75 gives 0.5).
    for (const Case &c :
         QList<Case>{{0, 0.85, 0}, {0.25, 0.8875, 0}, {0.5, 0.925, 0}, {0.75, 0.9625, 0.5}, {1, 1, 1}}) {
        EXPECT_DOUBLE_EQ(FadeTransition::scaleAt(c.t), c.scale) << c.t;
        EXPECT_DOUBLE_EQ(FadeTransition::opacityAt(c.t), c.opacity) << c.t;
    }
    EXPECT_EQ(FadeTransition::durationMs, 300);
}

TEST(SteloRouterTest, ObserverLogsUserGestures) {
    test::TempLogFolder logs;
    SteloRouter router;
    router.observer()->didStartUserGesture("/game/detail", "/game");
    router.observer()->didStopUserGesture();
    const QString lines = logs.todayLines("main").join("\n");
    // The start line's format, with no space between the comma and previousRoute, is matched
    // exactly.
    EXPECT_TRUE(lines.contains(
        "[DEBUG/MyRouteObserver][main]: didStartUserGesture route: /game/detail,previousRoute:/game"));
    EXPECT_TRUE(lines.contains("[DEBUG/MyRouteObserver][main]: didStopUserGesture"));
}

TEST(ScreenAdapterTest, ProportionalTakesTheSmallerScaleElseTheFixedFactor) {
    struct Case {
        QSizeF design;
        bool proportional;
        qreal fixed;
        QSizeF window;
        qreal expected;
    };
    // Proportional mode takes the smaller ratio. For 715x1300, 715/1430 = 0.5 and 1300/1300 = 1,
    // giving 0.5. For 2860x650, 2 and 0.5 give 0.5. A 0x0 window gives 1. Otherwise the fixed
    // factor is returned whatever the window's size.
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
    // Connected after the design size and mode are set, so only the window size change is counted:
    // 715x650 gives min(0.5, 0.5) = 0.5, with one scaleChanged.
    QObject::connect(&adapter, &ScreenAdapter::scaleChanged, [&] { ++changes; });
    adapter.setWindowSize({715, 650});
    EXPECT_DOUBLE_EQ(adapter.scale(), 0.5);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace stelo
