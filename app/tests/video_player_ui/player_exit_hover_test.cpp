// Leaving the full-screen player in the real main window (Xvfb, Mesa's software OpenGL, the real
// player): the player's "Quit" lies where the title bar's window buttons are at full screen, and
// once the window is back at its size none of them keeps the look of a pointer that is no longer
// over it.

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

namespace stelo {
namespace {

// Mesa's software renderer, whatever the machine has; read when the first context is made.
const bool kExitSoftwareGl = qputenv("LIBGL_ALWAYS_SOFTWARE", "1");

class PlayerExitHoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kExitSoftwareGl);
        ASSERT_EQ(test::VideoHost::instance().error(), QString());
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
        test::await(SpUtil::getInstance().init());
        test::await(SpUtil::getInstance().setBool(QStringLiteral("_agreement_accepted"), true));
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
        const QStringList pageWarnings = test::WarningCollector::warnings().filter(QStringLiteral("qrc:"));
        EXPECT_TRUE(pageWarnings.isEmpty()) << pageWarnings.join('\n').toStdString();
    }

    QQuickItem *item(const char *name) const {
        return test::findShownItemBelow(m_window->contentItem(), QString::fromLatin1(name));
    }

    QQuickItem *waitForItem(const char *name) const {
        QQuickItem *found = nullptr;
        EXPECT_TRUE(test::eventually([&] { return (found = item(name)) != nullptr; }, test::kFramesWaitMs))
            << name;
        return found;
    }

    static QPoint centre(QQuickItem *target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    void moveMouse(QPoint position) {
        QTest::mouseMove(m_window, position);
        QCoreApplication::processEvents();
    }

    // Waits for `frames` more frames to be drawn.
    bool framesDrawn(int frames) {
        int drawn = 0;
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

    test::ScopedVariant m_variant{{"cn", "quorra", "stelo", "production", "official"}};
    test::WarningCollector m_warnings;
    QQmlEngine m_engine;
    std::unique_ptr<AppMain> m_app;
    QQuickWindow *m_window = nullptr;
    QVariantList m_playList;
};

TEST_F(PlayerExitHoverTest, NoTitleBarButtonKeepsItsHoverLookOnceThePlayerIsLeft) {
    ASSERT_NE(waitForItem("maximizeButton"), nullptr);
    const QSize normalSize = m_window->size();
    SteloRouterConfig::getConfig()->push(SteloRouter::videoPlayerLocation(0), m_playList);
    ASSERT_NE(waitForItem("videoControls"), nullptr)
        << "the player comes after full screen and the engine's load";
    Player *player = PlayerManager::getInstance().player();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(test::eventually([&] { return player->playing(); }, test::kFramesWaitMs));
    ASSERT_EQ(m_window->visibility(), QWindow::FullScreen);

    // The bars show on a movement; the pointer then goes to "Quit" and clicks it.
    QQuickItem *back = nullptr;
    bool nudge = false;
    ASSERT_TRUE(test::eventually(
        [&] {
            nudge = !nudge;
            moveMouse(QPoint(m_window->width() / 2 + (nudge ? 1 : 0), m_window->height() / 3));
            back = item("videoBackButton");
            return back != nullptr && item("videoControlsBars")->opacity() == 1.0;
        },
        test::kFramesWaitMs));
    const QPoint quit = centre(back);
    moveMouse(quit);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, quit);

    ASSERT_TRUE(test::eventually(
        [&] {
            return SteloRouterConfig::getConfig()->page() == SteloRouter::Page::Shell &&
                   m_window->visibility() == QWindow::Windowed && m_window->size() == normalSize &&
                   item("videoControls") == nullptr;
        },
        test::kFramesWaitMs));
    ASSERT_TRUE(framesDrawn(3));
    const QImage shot = m_window->grabWindow();
    EXPECT_TRUE(test::saveScreenshot(shot, QStringLiteral("player_left_title_bar")));

    // The bar between the title and the icons: its own colour.
    const QPoint plain(m_window->width() / 2, 2);
    for (const char *name :
         {"otaIconButton", "aboutIcon", "minimizeButton", "maximizeButton", "closeButton"}) {
        QQuickItem *button = item(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->property("mouseState").toInt(), static_cast<int>(MouseState::Normal)) << name;
        // A corner of the button's box, away from its picture: the bar's own colour.
        const QPoint corner = button->mapToScene(QPointF(2, 2)).toPoint();
        EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()),
                  shot.pixelColor(plain * shot.devicePixelRatio()))
            << name << " drawn in its hover look";
    }
}

} // namespace
} // namespace stelo
