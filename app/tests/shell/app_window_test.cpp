/*
 * Starts the application window through AppMain for the full or the lite edition, each chosen by a
 * scoped variant, and checks the window's title, size and placement, the page items its QML shows
 * and how it follows the shared router. Items are looked up by objectName below the window's
 * content item. Each test builds its own AppMain on the fixture's engine. After each test the
 * fixture sends the single router config back to its initial location and fails the test on any
 * collected warning, so a route left by one test is not where the next one starts.
 */
#include "support/await.h"
#include "support/eventually.h"
#include "support/qml_warnings.h"
#include "support/scoped_variant.h"
#include "support/temp_log_folder.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/app_main.h"
#include "ui/shell/full_screen_sequence.h"
#include "ui/shell/window_frame.h"

#include <QCoroTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <QTest>

#include <gtest/gtest.h>

// Links the statically built plugin's QML types into this test program so the window's QML can
// import them.
Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace stelo {
namespace {

// Only the product text differs between the tests: stelo gives the full edition and steloLite the
// lite one, as the checks below expect.
DimensionTexts edition(const char *product) {
    return {"cn", "quorra", product, "production", "official"};
}

using test::findItemBelow;
using test::WarningCollector;

// A null result is what the tests read as that page not being in the window.
QQuickItem *findItem(QQuickWindow *window, const char *objectName) {
    return findItemBelow(window->contentItem(), QString::fromLatin1(objectName));
}

class AppWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The router behind getConfig is one object for the whole program, so a route such as
        // /video_player that a test went to would otherwise carry into the next test.
        SteloRouterConfig::getConfig()->go(SteloRouter::initialLocation());
        EXPECT_TRUE(WarningCollector::warnings().isEmpty())
            << WarningCollector::warnings().join("\n").toStdString();
    }

    WarningCollector m_warnings;
    QQmlEngine m_engine;
};

TEST_F(AppWindowTest, FullEditionWindowIsSizedPlacedAtTheTopCentreAndTitled) {
    test::ScopedVariant full(edition("stelo"));
    AppMain app(&m_engine);
    app.prepareWindow();
    ASSERT_TRUE(app.runApp());
    QQuickWindow *window = app.window();
    EXPECT_EQ(window->title(), "3D Parallax Harbor");
    EXPECT_EQ(window->minimumSize(), QSize(880, 600));
    EXPECT_EQ(window->size(), QSize(960, 600));
    EXPECT_TRUE(window->isVisible());
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(frame.top(), area.top());
    // Centred horizontally: with an available width of 1920 and a frame 960 wide, each side keeps
    // 480. The one-pixel slack lets an odd leftover split unevenly.
    EXPECT_LE(std::abs(frame.left() - area.left() - (area.right() - frame.right())), 1);
    ASSERT_NE(findItem(window, "FullApp"), nullptr);
    EXPECT_NE(findItem(window, "FullMainPage"), nullptr);
    EXPECT_DOUBLE_EQ(findItem(window, "FullApp")->property("designScale").toDouble(), 0.6);
}

TEST_F(AppWindowTest, LiteEditionShowsLiteAppWhateverTheRouteAndKeepsTheHostSize) {
    test::ScopedVariant lite(edition("steloLite"));
    // The route is set before the window starts, to show that the lite edition still shows
    // LiteApp, and no player, when the router points at the player.
    SteloRouterConfig::getConfig()->go("/video_player?index=1");
    AppMain app(&m_engine);
    app.prepareWindow();
    ASSERT_TRUE(app.runApp());
    QQuickWindow *window = app.window();
    EXPECT_EQ(window->title(), "SteloLite");
    EXPECT_EQ(window->size(), QSize(1280, 720));
    EXPECT_EQ(window->minimumSize(), QSize(0, 0));
    EXPECT_TRUE(window->isVisible());
    QQuickItem *liteApp = findItem(window, "LiteApp");
    ASSERT_NE(liteApp, nullptr);
    EXPECT_EQ(findItem(window, "FullVideoPlayerApp"), nullptr);
    // Proportional to the 1430x1300 design: the smaller of the two scales.
    EXPECT_NEAR(liteApp->property("designScale").toDouble(), std::min(1280.0 / 1430, 720.0 / 1300), 1e-9);
}

TEST_F(AppWindowTest, FullEditionFollowsTheRouter) {
    test::ScopedVariant full(edition("stelo"));
    SteloRouter *router = SteloRouterConfig::getConfig();
    AppMain app(&m_engine);
    app.prepareWindow();
    ASSERT_TRUE(app.runApp());
    QQuickWindow *window = app.window();

    // Each router move swaps the page inside the same window, and the previous page's item goes
    // away.
    router->go("/lite");
    EXPECT_NE(findItem(window, "LiteApp"), nullptr);
    router->go("/video3d");
    EXPECT_NE(findItem(window, "FullMainPage"), nullptr);
    EXPECT_EQ(findItem(window, "LiteApp"), nullptr);
}

TEST_F(AppWindowTest, VideoPlayerGoesFullScreenAfterMaximisingAndShowsThePlayerThen) {
    test::ScopedVariant full(edition("stelo"));
    AppMain app(&m_engine);
    app.prepareWindow();
    ASSERT_TRUE(app.runApp());
    QQuickWindow *window = app.window();

    // go shows FullVideoPlayerApp at once, but the VideoPlayerPage only comes after the window has
    // gone full screen. The checks just below see the page absent and the window not yet full
    // screen.
    SteloRouterConfig::getConfig()->go("/video_player?index=1", QVariantList{"a.mp4", "b.mp4"});
    QQuickItem *player = findItem(window, "FullVideoPlayerApp");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(findItem(window, "VideoPlayerPage"), nullptr);
    EXPECT_EQ(window->windowStates() & Qt::WindowFullScreen, Qt::WindowStates{});

    // The page follows the full-screen step, whenever a loaded machine gets to it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return findItem(window, "VideoPlayerPage") != nullptr; }, test::kFramesWaitMs));
    EXPECT_TRUE(window->windowStates() & Qt::WindowFullScreen);
    EXPECT_TRUE(window->flags() & Qt::FramelessWindowHint);
    QQuickItem *page = findItem(window, "VideoPlayerPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("startIndex").toInt(), 1);
    EXPECT_EQ(page->property("playList").toList().size(), 2);

    // Turning full screen off does not bring the frame back: the frameless hint stays set.
    WindowFrame::setFullScreen(window, false);
    EXPECT_FALSE(window->windowStates() & Qt::WindowFullScreen);
    EXPECT_TRUE(window->flags() & Qt::FramelessWindowHint);
}

TEST_F(AppWindowTest, APushedPlayerCoversTheWholeWindowAndPopsBackToTheShell) {
    test::ScopedVariant full(edition("stelo"));
    AppMain app(&m_engine);
    app.prepareWindow();
    ASSERT_TRUE(app.runApp());
    QQuickWindow *window = app.window();
    SteloRouter *router = SteloRouterConfig::getConfig();

    ASSERT_TRUE(router->push("/video_player?index=0", QVariantList{"a.mp4"}));
    QQuickItem *player = findItem(window, "FullVideoPlayerApp");
    ASSERT_NE(player, nullptr);
    // The route item that holds the player carries the transition's progress, and 1.0 is taken as
    // its end.
    QQuickItem *route = player->parentItem();
    // The transition's frames, however slowly a loaded machine draws them.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return route->property("progress").toDouble() == 1.0; }, test::kFramesWaitMs));
    // The player's own rect, mapped into scene coordinates, must start at 0,0 and match the
    // content item's size exactly.
    EXPECT_EQ(player->mapRectToScene(QRectF(0, 0, player->width(), player->height())),
              QRectF(QPointF(0, 0), window->contentItem()->size()));
    QQuickItem *fullApp = findItem(window, "FullApp");
    ASSERT_NE(fullApp, nullptr);
    // The shell's parent is hidden while the player covers it and becomes visible again after the
    // pop.
    EXPECT_FALSE(fullApp->parentItem()->isVisible());

    router->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window, "FullVideoPlayerApp") == nullptr; },
                                test::kFramesWaitMs));
    EXPECT_TRUE(fullApp->parentItem()->isVisible());
    WindowFrame::setFullScreen(window, false);
}

TEST_F(AppWindowTest, ARouteThatMatchesNothingShowsTheErrorPage) {
    test::ScopedVariant full(edition("stelo"));
    AppMain app(&m_engine);
    ASSERT_TRUE(app.runApp());
    // The log folder is set up just before the failing go, whose cannot show line the last check
    // reads from today's main log.
    test::TempLogFolder logs;
    // go returns false for a route that matches nothing, yet it still shows the error page, titled
    // with that route.
    EXPECT_FALSE(SteloRouterConfig::getConfig()->go("/nowhere"));
    QQuickItem *error = findItem(app.window(), "RouteErrorPage");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->property("title").toString(), "no route for /nowhere");
    EXPECT_TRUE(logs.todayLines("main").join("\n").contains("cannot show /nowhere"));
}

} // namespace
} // namespace stelo
