// Leaving the full-screen player in the real main window (Xvfb, Mesa's software OpenGL, the real
// player): the player's "Quit" lies where the title bar's window buttons are at full screen, and
// once the window is back at its size none of them keeps the look of a pointer that is no longer
// over it; the next video opened shows nothing of the one left.

#include "manager/media/player_manager.h"
#include "support/await.h"
#include "support/eventually.h"
#include "support/qml_warnings.h"
#include "support/scoped_variant.h"
#include "support/screenshot.h"
#include "support/test_clips.h"
#include "support/video_host.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/app_main.h"
#include "ui/widget/mouse_state.h"
#include "utils/sp/sp_util.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace stelo {
namespace {

// Mesa's software renderer, whatever the machine has; read when the first context is made.
const bool kExitSoftwareGl = qputenv("LIBGL_ALWAYS_SOFTWARE", "1");

// Runs the whole application for each test. SetUp marks the agreement as accepted in the settings
// store, sends the router to its initial location, starts AppMain on a fresh QQmlEngine and waits
// for the window. TearDown destroys the app, resets the route and fails the test if any warning
// from a qrc: page was collected. Tests open the player by pushing its route with a playlist,
// drive the pointer with QTest on the real window, and leave through the back button once the bars
// are fully shown. Checks find items by objectName and compare pixels of grabbed frames, scaled by
// the image's device pixel ratio.
class PlayerExitHoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable is set during static initialisation, before any GL context exists; this
        // fails every test if qputenv did not set it.
        ASSERT_TRUE(kExitSoftwareGl);
        ASSERT_EQ(test::VideoHost::instance().error(), QString());
        // A 4-second 640x360 clip; its entry carries format and size as well, which the player's
        // hardware decoding rule reads.
        const QString clip = test::makeClip(test::VideoHost::instance().folder(), QStringLiteral("exit"),
                                            QStringLiteral("color=0x00ff00:s=640x360"), 4);
        ASSERT_FALSE(clip.isEmpty());
        m_playList = QVariantList{QVariantMap{{"id", 1},
                                              {"name", "Flat clip"},
                                              {"path", clip},
                                              {"is3D", false},
                                              {"encodeFormat", "AVC"},
                                              {"videoWidth", 640},
                                              {"videoHeight", 360},
                                              {"spliceType", "full"}}};
        // The settings store is set up and the agreement flag written before AppMain starts, so
        // the app starts with the flag already true.
        test::await(SpUtil::getInstance().init());
        test::await(SpUtil::getInstance().setBool(QStringLiteral("_agreement_accepted"), true));
        // The router outlives each test, so it is sent to its initial location before the app is
        // built and again in TearDown.
        SteloRouterConfig::getConfig()->go(SteloRouter::initialLocation());
        m_app = std::make_unique<AppMain>(&m_engine);
        m_app->prepareWindow();
        ASSERT_TRUE(m_app->runApp());
        m_window = m_app->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window, test::kFramesWaitMs));
    }

    void TearDown() override {
        m_app.reset();
        SteloRouterConfig::getConfig()->go(SteloRouter::initialLocation());
        // Only warnings whose text mentions qrc: fail the test; others are ignored.
        const QStringList pageWarnings = test::WarningCollector::warnings().filter(QStringLiteral("qrc:"));
        EXPECT_TRUE(pageWarnings.isEmpty()) << pageWarnings.join('\n').toStdString();
    }

    QQuickItem *item(const char *name) const {
        // Returns the shown item with that objectName under the content item, or null; tests use
        // null to tell that a control is gone.
        return test::findShownItemBelow(m_window->contentItem(), QString::fromLatin1(name));
    }

    QQuickItem *waitForItem(const char *name) const {
        QQuickItem *found = nullptr;
        // The EXPECT records a failure, but the caller still gets null and asserts on it.
        EXPECT_TRUE(test::eventually([&] { return (found = item(name)) != nullptr; }, test::kFramesWaitMs))
            << name;
        return found;
    }

    static QPoint centre(QQuickItem *target) {
        // Scene coordinates are window coordinates here, which is what QTest's mouse calls take.
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    void moveMouse(QPoint position) {
        QTest::mouseMove(m_window, position);
        // Events are processed at once, so hover handlers run before the next check reads any
        // state.
        QCoreApplication::processEvents();
    }

    // Opens the player on the list and waits for its controls.
    void openPlayer(const QVariantList &playList) {
        SteloRouterConfig::getConfig()->push(SteloRouter::videoPlayerLocation(0), playList);
        ASSERT_NE(waitForItem("videoControls"), nullptr)
            << "the player comes after full screen and the engine's load";
        ASSERT_NE(PlayerManager::getInstance().player(), nullptr);
    }

    // Shows the bars with a movement, clicks "Quit" and waits for the shell, out of full screen.
    void quitPlayer() {
        QQuickItem *back = nullptr;
        bool nudge = false;
        // Each poll moves the pointer one pixel to the other of two points at a third of the
        // height, so every poll is a real movement that can bring the bars back if they hid while
        // waiting.
        ASSERT_TRUE(test::eventually(
            [&] {
                nudge = !nudge;
                moveMouse(QPoint(m_window->width() / 2 + (nudge ? 1 : 0), m_window->height() / 3));
                back = item("videoBackButton");
                // The click waits for the bars to reach full opacity, so it lands on a shown
                // button rather than one still fading in.
                return back != nullptr && item("videoControlsBars")->opacity() == 1.0;
            },
            test::kFramesWaitMs));
        const QPoint quit = centre(back);
        // The pointer moves onto Quit before the click, as a user's would, so the window sees it
        // over that spot.
        moveMouse(quit);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, quit);
        // Leaving counts as done only when the shell page is current, the window is Windowed and
        // the controls item is gone.
        ASSERT_TRUE(test::eventually(
            [&] {
                return SteloRouterConfig::getConfig()->page() == SteloRouter::Page::Shell &&
                       m_window->visibility() == QWindow::Windowed && item("videoControls") == nullptr;
            },
            test::kFramesWaitMs));
    }

    // Waits for `frames` more frames to be drawn.
    bool framesDrawn(int frames) {
        int drawn = 0;
        // Counts frameSwapped while asking for an update on each poll, so the given number of
        // frames is really drawn before a grab. The connection is dropped before return, since the
        // lambda refers to the local counter.
        const QMetaObject::Connection counting =
            QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [&drawn] { ++drawn; });
        const bool done = test::eventually(
            [&] {
                m_window->update();
                return drawn >= frames;
            },
            test::kFramesWaitMs);
        QObject::disconnect(counting);
        return done;
    }

    // A member, so the variant applies from before SetUp until after TearDown.
    test::ScopedVariant m_variant{{"cn", "quorra", "stelo", "production", "official"}};
    test::WarningCollector m_warnings;
    // Declared before m_app, so the app made with its address is destroyed first; TearDown resets
    // it even earlier.
    QQmlEngine m_engine;
    std::unique_ptr<AppMain> m_app;
    QQuickWindow *m_window = nullptr;
    QVariantList m_playList;
};

TEST_F(PlayerExitHoverTest, NoTitleBarButtonKeepsItsHoverLookOnceThePlayerIsLeft) {
    ASSERT_NE(waitForItem("maximizeButton"), nullptr);
    // The normal size is taken before full screen so the return to it can be awaited.
    const QSize normalSize = m_window->size();
    ASSERT_NO_FATAL_FAILURE(openPlayer(m_playList));
    Player *player = PlayerManager::getInstance().player();
    ASSERT_TRUE(test::eventually([&] { return player->playing(); }, test::kFramesWaitMs));
    ASSERT_EQ(m_window->visibility(), QWindow::FullScreen);

    // The bars show on a movement; the pointer then goes to "Quit" and clicks it.
    ASSERT_NO_FATAL_FAILURE(quitPlayer());
    ASSERT_TRUE(test::eventually([&] { return m_window->size() == normalSize; }, test::kFramesWaitMs));
    // The size coming back is not enough for a grab: three more frames are drawn so the picture
    // shows the restored window.
    ASSERT_TRUE(framesDrawn(3));
    const QImage shot = m_window->grabWindow();
    EXPECT_TRUE(test::saveScreenshot(shot, QStringLiteral("player_left_title_bar")));

    // The bar between the title and the icons: its own colour.
    const QPoint plain(m_window->width() / 2, 2);
    for (const char *name :
         {"otaIconButton", "aboutIcon", "minimizeButton", "maximizeButton", "closeButton"}) {
        QQuickItem *button = item(name);
        ASSERT_NE(button, nullptr) << name;
        // Each title bar button must also report MouseState::Normal, apart from how it is drawn.
        EXPECT_EQ(button->property("mouseState").toInt(), static_cast<int>(MouseState::Normal)) << name;
        // A corner of the button's box, away from its picture: the bar's own colour.
        const QPoint corner = button->mapToScene(QPointF(2, 2)).toPoint();
        EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()),
                  shot.pixelColor(plain * shot.devicePixelRatio()))
            << name << " drawn in its hover look";
    }
}

// A side-by-side clip, Quit, then a file that cannot be played (added as 2D): the player shows
// none of the clip's picture under the new title.
TEST_F(PlayerExitHoverTest, AVideoThatCannotBePlayedShowsNothingOfTheOneLeftBefore) {
    const QString folder = test::VideoHost::instance().folder();
    const QString deep =
        test::makeClip(folder, QStringLiteral("exit_deep"),
                       QStringLiteral("color=red:s=640x360[l];color=blue:s=640x360[r];[l][r]hstack"), 4);
    const QString noise = test::makeNoise(folder, QStringLiteral("noise.avi"));
    ASSERT_FALSE(deep.isEmpty());
    ASSERT_FALSE(noise.isEmpty());
    ASSERT_NE(waitForItem("maximizeButton"), nullptr);
    ASSERT_NO_FATAL_FAILURE(openPlayer({QVariantMap{{"id", 1},
                                                    {"name", "Deep clip"},
                                                    {"path", deep},
                                                    {"is3D", true},
                                                    {"encodeFormat", "AVC"},
                                                    {"videoWidth", 1280},
                                                    {"videoHeight", 360},
                                                    {"spliceType", "full"}}}));
    // Loose colour bounds, so scaling and colour conversion still match.
    const auto red = [](QColor colour) {
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    };
    const auto blue = [](QColor colour) {
        return colour.red() < 60 && colour.green() < 60 && colour.blue() > 200;
    };
    const auto eyes = [&] {
        return std::pair(QPoint(m_window->width() / 4, m_window->height() / 2),
                         QPoint(m_window->width() * 3 / 4, m_window->height() / 2));
    };
    QImage shot;
    ASSERT_TRUE(test::eventually(
        [&] {
            shot = m_window->grabWindow();
            const auto [left, right] = eyes();
            return red(shot.pixelColor(left * shot.devicePixelRatio())) &&
                   blue(shot.pixelColor(right * shot.devicePixelRatio()));
        },
        test::kFramesWaitMs));
    test::saveScreenshot(shot, QStringLiteral("player_left_clip"));
    ASSERT_NO_FATAL_FAILURE(quitPlayer());

    // The manager's player is taken after quitting and its "playback failed" log lines are
    // counted; the connection lasts as long as watcher.
    Player *player = PlayerManager::getInstance().player();
    int failures = 0;
    QObject watcher;
    QObject::connect(player, &Player::logMessage, &watcher, [&failures](const QString &text) {
        failures += text.startsWith(QStringLiteral("playback failed"));
    });
    ASSERT_NO_FATAL_FAILURE(
        openPlayer({QVariantMap{{"id", 2}, {"name", "noise.avi"}, {"path", noise}, {"is3D", false}}}));
    // Pixels are checked only after the player has logged a failure for the noise file.
    ASSERT_TRUE(test::eventually([&] { return failures > 0; }, test::kFramesWaitMs));
    QPoint shown(-1, -1);
    const bool nothing = test::eventually(
        [&] {
            shot = m_window->grabWindow();
            const qreal ratio = shot.devicePixelRatio();
            const auto [left, right] = eyes();
            // Both eye points must be dark, lightness 40 or less. Then a 16-pixel grid over the
            // whole shot must find no red or blue; the grid reads image coordinates, which are
            // already device pixels.
            for (const QPoint eye : {left, right}) {
                if (shot.pixelColor(eye * ratio).lightness() > 40) {
                    shown = eye;
                    return false;
                }
            }
            for (int y = 0; y < shot.height(); y += 16) {
                for (int x = 0; x < shot.width(); x += 16) {
                    if (red(shot.pixelColor(x, y)) || blue(shot.pixelColor(x, y))) {
                        shown = QPoint(x, y);
                        return false;
                    }
                }
            }
            return true;
        },
        test::kFramesWaitMs);
    // The shot is saved whatever the outcome, so a failure can be looked at.
    test::saveScreenshot(shot, QStringLiteral("player_unplayable_after_clip"));
    EXPECT_TRUE(nothing) << "the clip's picture at " << shown.x() << ", " << shown.y();
    ASSERT_NO_FATAL_FAILURE(quitPlayer());
}

} // namespace
} // namespace stelo
