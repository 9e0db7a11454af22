// The main window as the desktop handles it: the real window under a real window manager
// (openbox) on an X server of the test's own, driven as a user's keyboard and taskbar drive it. A
// close request from the desktop does what the title bar's close button does, in both editions,
// also once the desktop's tray has gone away, and a maximised window or a full-screen player comes
// back as it was however it was minimised or hidden and brought back.

#include "support/await.h"
#include "support/child_test.h"
#include "support/eventually.h"
#include "support/owned_process.h"
#include "support/private_display.h"
#include "support/qml_warnings.h"
#include "support/scoped_variant.h"
#include "support/screenshot.h"
#include "support/test_clips.h"
#include "support/ui/fake_tray.h"
#include "support/video_host.h"
#include "support/x_client.h"
#include "ui/bridge/window_actions.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/app_main.h"
#include "ui/tray/tray_icon_service.h"
#include "utils/instance/single_instance.h"
#include "utils/media/player.h"
#include "utils/sp/sp_util.h"
#include "utils/windows/windows_utils.h"

#include <QApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stelo {
namespace {

using test::XClient;

DimensionTexts desktopEdition(const char *product) {
    return {"cn", "quorra", product, "production", "official"};
}

// What a user does to ask the window to close.
struct CloseRequest {
    const char *name;
    std::function<void(const XClient &, std::uint32_t)> ask;
};

const CloseRequest kCloseRequests[] = {
    {"Alt+F4",
     [](const XClient &x, std::uint32_t) {
         x.pressChord({XClient::kAltL, XClient::kF4});
     }},
    {"the taskbar's close",
     [](const XClient &x, std::uint32_t window) {
         x.askToClose(window);
     }},
};

// A way for the window to leave the screen (away, done once gone says so) and to come back.
struct Round {
    const char *name;
    std::function<void()> away;
    std::function<bool()> gone;
    std::function<void()> back;
};

// The disabled tests below run only as children of the tests at the end, on their display.
class DesktopWindowChild : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.connected());
        ASSERT_TRUE(x.windowManagerRunning());
        test::await(SpUtil::getInstance().init());
        test::await(SpUtil::getInstance().setBool(QStringLiteral("_agreement_accepted"), true));
        TrayIconService::setInstance(&tray);
    }

    void TearDown() override {
        close();
        TrayIconService::setInstance(nullptr);
    }

    // The edition's real window, shown, managed and focused.
    void open(const char *product) {
        variant.emplace(desktopEdition(product));
        SteloRouterConfig::getConfig()->go(SteloRouter::initialLocation());
        app = std::make_unique<AppMain>(&engine);
        app->prepareWindow();
        ASSERT_TRUE(app->runApp());
        window = app->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, test::kFramesWaitMs));
        id = static_cast<std::uint32_t>(window->winId());
        ASSERT_TRUE(
            test::eventually([this] { return x.wmState(id) == XClient::Normal && x.activeWindow() == id; },
                             test::kFramesWaitMs))
            << product << " is managed and focused";
    }

    void close() {
        app.reset();
        window = nullptr;
        variant.reset();
    }

    QQuickItem *item(const char *name) const {
        return test::findShownItemBelow(window->contentItem(), QString::fromLatin1(name));
    }

    void click(const char *name) {
        QQuickItem *target = nullptr;
        ASSERT_TRUE(test::eventually([&] { return (target = item(name)) != nullptr; }, test::kFramesWaitMs))
            << name;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }

    bool shownMaximized() const {
        return window->isVisible() && window->visibility() == QWindow::Maximized &&
               x.wmState(id) == XClient::Normal && x.maximized(id) && x.geometry(id) == x.screen() &&
               window->size() == x.screen().size();
    }

    // Minimised, as the window manager says and as Qt has seen it: a restore that comes before Qt
    // has read the window manager's answer leaves Qt with a minimised window on the screen.
    bool iconic() const { return x.wmState(id) == XClient::Iconic && !window->isExposed(); }

    XClient x;
    test::FakeTray tray;
    std::optional<test::ScopedVariant> variant;
    QQmlEngine engine;
    std::unique_ptr<AppMain> app;
    QQuickWindow *window = nullptr;
    std::uint32_t id = 0;
};

TEST_F(DesktopWindowChild, DISABLED_WithATrayACloseRequestHidesTheWindowToIt) {
    for (const char *product : {"stelo", "steloLite"}) {
        for (const CloseRequest &request : kCloseRequests) {
            SCOPED_TRACE(std::string(product) + ", " + request.name);
            open(product);
            request.ask(x, id);
            ASSERT_TRUE(
                test::eventually([this] { return !window->isVisible() && x.wmState(id) != XClient::Normal; },
                                 test::kFramesWaitMs));
            EXPECT_FALSE(tray.calls.contains("destroy")) << "the application keeps running in the tray";
            tray.choose(QStringLiteral("open"));
            EXPECT_TRUE(
                test::eventually([this] { return window->isVisible() && x.wmState(id) == XClient::Normal; },
                                 test::kFramesWaitMs));
            close();
        }
    }
}

TEST_F(DesktopWindowChild, DISABLED_WithoutATrayACloseRequestEndsTheApplicationAsQuitDoes) {
    tray.shown = false;
    for (const char *product : {"stelo", "steloLite"}) {
        for (const CloseRequest &request : kCloseRequests) {
            SCOPED_TRACE(std::string(product) + ", " + request.name);
            open(product);
            tray.calls.clear();
            const QObject guardScope;
            QTimer::singleShot(test::kFramesWaitMs, &guardScope, [] { QCoreApplication::exit(7); });
            QTimer::singleShot(0, &guardScope, [this, &request] { request.ask(x, id); });
            EXPECT_EQ(QApplication::exec(), 0);
            // "Quit" takes the tray icon down before the application ends.
            EXPECT_EQ(tray.calls, QStringList{"destroy"});
            close();
        }
    }
}

TEST_F(DesktopWindowChild, DISABLED_AMaximisedWindowComesBackMaximised) {
    const Round rounds[] = {
        {"the title bar's minimise, the tray's open", [this] { click("minimizeButton"); },
         [this] { return iconic(); },
         [this] {
             tray.choose(QStringLiteral("open"));
         }},
        {"the title bar's minimise, the taskbar", [this] { click("minimizeButton"); },
         [this] { return iconic(); },
         [this] {
             x.askToActivate(id);
         }},
        {"the title bar's close, the tray's open", [this] { click("closeButton"); },
         [this] { return !window->isVisible(); },
         [this] {
             tray.choose(QStringLiteral("open"));
         }},
        {"the taskbar's minimise, a click on the tray icon", [this] { x.askToIconify(id); },
         [this] { return iconic(); },
         [this] {
             tray.leftDown();
         }},
    };
    // Each round on a window of its own, as a user meets it: a minimise that follows a restore
    // faster than Qt reads the window manager's answers is no user's.
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.name);
        open("stelo");
        click("maximizeButton");
        ASSERT_TRUE(test::eventually([this] { return shownMaximized(); }, test::kFramesWaitMs));
        round.away();
        ASSERT_TRUE(test::eventually(round.gone, test::kFramesWaitMs))
            << "state " << x.wmState(id) << ", " << x.netWmState(id).join(' ').toStdString() << ", exposed "
            << window->isExposed() << ", Qt's states " << window->windowStates();
        round.back();
        ASSERT_TRUE(test::eventually([this] { return shownMaximized(); }, test::kFramesWaitMs))
            << "state " << x.wmState(id) << ", " << x.netWmState(id).join(' ').toStdString()
            << ", visibility " << window->visibility();
        // The maximise button restores it to the size it had.
        click("maximizeButton");
        EXPECT_TRUE(test::eventually(
            [this] {
                return !x.maximized(id) && window->visibility() == QWindow::Windowed &&
                       x.geometry(id).size() == QSize(960, 600);
            },
            test::kFramesWaitMs));
        close();
    }
}

// To minimise a maximised window Qt may ask the window manager to take the maximised state off and
// put it on again around the minimised one, and how much of that the application sees before the
// window leaves the screen varies from one minimise to the next: round after round on the same
// window, the title bar's minimise and the tray's open bring it back maximised.
TEST_F(DesktopWindowChild, DISABLED_AMaximisedWindowMinimisedFromItsTitleBarComesBackMaximisedEveryTime) {
    open("stelo");
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        click("maximizeButton");
        ASSERT_TRUE(test::eventually([this] { return shownMaximized(); }, test::kFramesWaitMs));
        click("minimizeButton");
        ASSERT_TRUE(test::eventually([this] { return iconic(); }, test::kFramesWaitMs))
            << "state " << x.wmState(id) << ", " << x.netWmState(id).join(' ').toStdString();
        tray.choose(QStringLiteral("open"));
        ASSERT_TRUE(test::eventually([this] { return shownMaximized(); }, test::kFramesWaitMs))
            << "state " << x.wmState(id) << ", " << x.netWmState(id).join(' ').toStdString()
            << ", visibility " << window->visibility() << ", size " << window->width() << "x"
            << window->height();
        click("maximizeButton");
        ASSERT_TRUE(test::eventually(
            [this] {
                return !x.maximized(id) && window->visibility() == QWindow::Windowed &&
                       x.geometry(id).size() == QSize(960, 600);
            },
            test::kFramesWaitMs));
    }
}

TEST_F(DesktopWindowChild, DISABLED_WhenTheTrayGoesAwayACloseRequestEndsTheApplicationAsQuitDoes) {
    TrayIconService::setInstance(nullptr);
    struct Close {
        std::string name;
        std::function<void()> ask;
    };
    std::vector<Close> closes{{"the title bar's close", [this] {
                                   click("closeButton");
                               }}};
    for (const CloseRequest &request : kCloseRequests) {
        closes.push_back({request.name, [this, &request] {
                              request.ask(x, id);
                          }});
    }
    for (const char *product : {"stelo", "steloLite"}) {
        for (const Close &request : closes) {
            SCOPED_TRACE(std::string(product) + ", " + request.name);
            // The desktop's tray, there when the application starts.
            auto panel = std::make_unique<XClient>();
            ASSERT_TRUE(panel->holdSystemTray());
            open(product);
            request.ask();
            ASSERT_TRUE(test::eventually([this] { return !window->isVisible(); }, test::kFramesWaitMs))
                << "with the tray there the window hides to it";
            WindowActions::restore(window);
            ASSERT_TRUE(
                test::eventually([this] { return window->isVisible() && x.wmState(id) == XClient::Normal; },
                                 test::kFramesWaitMs));

            // The panel ends, its tray with it.
            panel.reset();
            ASSERT_TRUE(test::eventually([] { return !QSystemTrayIcon::isSystemTrayAvailable(); },
                                         test::kFramesWaitMs));
            const QObject guardScope;
            QTimer::singleShot(test::kFramesWaitMs, &guardScope, [] { QCoreApplication::exit(7); });
            QTimer::singleShot(0, &guardScope, [&request] { request.ask(); });
            EXPECT_EQ(QApplication::exec(), 0) << "the application ends, not hidden into nothing";
            EXPECT_FALSE(TrayIconService::instance().isShown());
            close();
        }
    }
}

// The full edition's player, playing a side-by-side clip full screen: each eye's picture fills its
// half of the screen.
class FullScreenPlayerChild : public DesktopWindowChild {
protected:
    void SetUp() override {
        DesktopWindowChild::SetUp();
        ASSERT_EQ(test::VideoHost::instance().error(), QString());
        clip = test::makeClip(test::VideoHost::instance().folder(), QStringLiteral("eyes"),
                              QStringLiteral("color=red:s=640x360[l];color=blue:s=640x360[r];[l][r]hstack"),
                              120);
        ASSERT_FALSE(clip.isEmpty());
    }

    // A playlist of the clip twice, so that it can change clip.
    void play() {
        open("stelo");
        QVariantList playList;
        for (int id : {1, 2}) {
            playList << QVariantMap{{"id", id},           {"name", "Eyes"},        {"path", clip},
                                    {"is3D", true},       {"encodeFormat", "AVC"}, {"videoWidth", 1280},
                                    {"videoHeight", 360}, {"spliceType", "full"}};
        }
        SteloRouter *router = SteloRouterConfig::getConfig();
        ASSERT_TRUE(router->push(SteloRouter::videoPlayerLocation(0), playList));
        ASSERT_TRUE(test::eventually([this] { return playingFullScreen(); }, test::kFramesWaitMs))
            << "state " << x.wmState(id) << ", " << x.netWmState(id).join(' ').toStdString();
    }

    // The player moves on to the playlist's other clip; returns once the playlist says so.
    void changeClip() {
        QQuickItem *body = test::findItemBelow(window->contentItem(), QStringLiteral("VideoBodyPage"));
        ASSERT_NE(body, nullptr);
        auto *player = body->property("bodyState").value<QObject *>()->property("player").value<Player *>();
        ASSERT_NE(player, nullptr);
        QSignalSpy changed(player, &Player::playlistChanged);
        test::await(player->next());
        ASSERT_TRUE(test::eventually([&changed] { return !changed.isEmpty(); }, test::kFramesWaitMs));
    }

    bool shownFullScreen() const {
        return window->isVisible() && window->visibility() == QWindow::FullScreen &&
               x.wmState(id) == XClient::Normal && x.netWmState(id).contains("_NET_WM_STATE_FULLSCREEN") &&
               x.geometry(id) == x.screen() && window->size() == x.screen().size();
    }

    // The left eye's picture on the left half of the whole screen, the right eye's on the right
    // (sampled off each half's centre, where the player draws the pointer).
    bool playingFullScreen() {
        if (!shownFullScreen()) {
            return false;
        }
        picture = window->grabWindow();
        const int row = picture.height() / 3;
        return picture.size() == x.screen().size() &&
               near(picture.pixelColor(picture.width() / 8, row), Qt::red) &&
               near(picture.pixelColor(picture.width() * 5 / 8, row), Qt::blue);
    }

    static bool near(QColor colour, QColor expected) {
        return std::abs(colour.red() - expected.red()) < 40 &&
               std::abs(colour.green() - expected.green()) < 40 &&
               std::abs(colour.blue() - expected.blue()) < 40;
    }

    QString clip;
    QImage picture;
};

TEST_F(FullScreenPlayerChild, DISABLED_AFullScreenPlayerComesBackFullScreen) {
    // A later start asks the running one for its window, as the application wires it.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    SingleInstance instance(WindowsUtils::getApplicationSupportDir());
    ASSERT_EQ(test::await(instance.claim()), InstanceClaim::first);
    QObject::connect(&instance, &SingleInstance::showRequested, &instance,
                     [this] { WindowActions::restore(window); });
    const auto secondStart = [] {
        test::OwnedProcess later;
        later.start(QStringLiteral(STELO_APP_BINARY));
        ASSERT_TRUE(later.waitForStarted(test::kFramesWaitMs));
        // Waited for with the event loop running: this process answers it.
        ASSERT_TRUE(
            test::eventually([&] { return later.state() == QProcess::NotRunning; }, test::kFramesWaitMs));
        EXPECT_EQ(later.exitCode(), 0) << later.readAll().toStdString();
    };

    const Round rounds[] = {
        {"the taskbar's minimise, the tray's open", [this] { x.askToIconify(id); },
         [this] { return iconic(); },
         [this] {
             tray.choose(QStringLiteral("open"));
         }},
        {"the taskbar's minimise, a click on the tray icon", [this] { x.askToIconify(id); },
         [this] { return iconic(); },
         [this] {
             tray.leftDown();
         }},
        {"the taskbar's minimise, a second start", [this] { x.askToIconify(id); },
         [this] { return iconic(); }, secondStart},
        {"the taskbar's minimise, a clip change, a second start at once", [this] { x.askToIconify(id); },
         [this] { return iconic(); },
         [this, &secondStart] {
             changeClip();
             secondStart();
         }},
        {"Alt+F4, the tray's open",
         [this] {
             x.pressChord({XClient::kAltL, XClient::kF4});
         },
         [this] { return !window->isVisible(); },
         [this] {
             tray.choose(QStringLiteral("open"));
         }},
        {"the taskbar's close, a second start", [this] { x.askToClose(id); },
         [this] { return !window->isVisible(); }, secondStart},
    };
    int number = 0;
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.name);
        ++number;
        play();
        round.away();
        ASSERT_TRUE(test::eventually(round.gone, test::kFramesWaitMs))
            << "state " << x.wmState(id) << ", " << x.netWmState(id).join(' ').toStdString();
        round.back();
        const bool back = test::eventually([this] { return playingFullScreen(); }, test::kFramesWaitMs);
        test::saveScreenshot(window->grabWindow(), QStringLiteral("desktop_player_back_%1").arg(number));
        EXPECT_TRUE(back) << "state " << x.wmState(id) << ", " << x.netWmState(id).join(' ').toStdString()
                          << ", visibility " << window->visibility() << ", size " << window->width() << "x"
                          << window->height();
        close();
    }
}

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(display.name().isEmpty()) << display.error().toStdString(); }

    test::PrivateDisplay display;
};

TEST_F(DesktopWindowTest, WithATrayACloseRequestFromTheDesktopHidesTheWindowToIt) {
    test::expectChildTestPasses(
        QStringLiteral("DesktopWindowChild.DISABLED_WithATrayACloseRequestHidesTheWindowToIt"),
        display.environment());
}

TEST_F(DesktopWindowTest, WithoutATrayACloseRequestFromTheDesktopEndsTheApplicationAsQuitDoes) {
    test::expectChildTestPasses(
        QStringLiteral("DesktopWindowChild.DISABLED_WithoutATrayACloseRequestEndsTheApplicationAsQuitDoes"),
        display.environment());
}

TEST_F(DesktopWindowTest, AMaximisedWindowComesBackMaximisedFromMinimiseAndTheTray) {
    test::expectChildTestPasses(
        QStringLiteral("DesktopWindowChild.DISABLED_AMaximisedWindowComesBackMaximised"),
        display.environment());
}

TEST_F(DesktopWindowTest, AMaximisedWindowMinimisedFromItsTitleBarComesBackMaximisedFromTheTrayEveryTime) {
    test::expectChildTestPasses(
        QStringLiteral("DesktopWindowChild.DISABLED_"
                       "AMaximisedWindowMinimisedFromItsTitleBarComesBackMaximisedEveryTime"),
        display.environment());
}

TEST_F(DesktopWindowTest, WhenTheTrayGoesAwayACloseRequestFromTheDesktopEndsTheApplicationAsQuitDoes) {
    test::expectChildTestPasses(
        QStringLiteral(
            "DesktopWindowChild.DISABLED_WhenTheTrayGoesAwayACloseRequestEndsTheApplicationAsQuitDoes"),
        display.environment());
}

TEST_F(DesktopWindowTest, AFullScreenPlayerComesBackFullScreenFromMinimiseTheTrayAndASecondStart) {
    test::expectChildTestPasses(
        QStringLiteral("FullScreenPlayerChild.DISABLED_AFullScreenPlayerComesBackFullScreen"),
        display.environment());
}

} // namespace
} // namespace stelo
