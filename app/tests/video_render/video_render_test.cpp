// Real rendering on the X server (Xvfb, Mesa's software OpenGL) in one window: the real
// video-output plugin draws libmpv's picture through the filter, and z-roots draw for both eyes.
// Each check writes its screenshot into build/<preset>/screens/.

#include "ui/widget/video/native_video_controller.h"
#include "ui/widget/video/texture_frames.h"
#include "ui/widget/video/video_controller.h"
#include "ui/widget/video/video_texture_item.h"
#include "ui/widget/zcontainer/z_container_manager.h"
#include "utils/media/player.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/screenshot.h"
#include "support/test_clips.h"
#include "support/video_host.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace stelo {
namespace {

// Mesa's software renderer, whatever the machine has; read when the first context is made.
const bool kSoftwareGl = qputenv("LIBGL_ALWAYS_SOFTWARE", "1");

const char *const kScene = R"(
import QtQuick
import Stelo

Window {
    id: root
    width: 640
    height: 600
    visible: true
    color: "white"

    property alias surfaceLoader: surfaceLoader
    property var media: ({})
    property var player: null
    property int clicks: 0

    Loader {
        id: surfaceLoader
        x: 0; y: 0; width: 640; height: 360
        active: false
        sourceComponent: WindowsVideoBody {
            media: root.media
            player: root.player
        }
    }

    ZRoot {
        objectName: "zroot"
        x: 0; y: 400; width: 400; height: 200

        Rectangle {
            objectName: "zrootMark"
            x: 40; y: 90; width: 20; height: 20
            color: "red"
            MouseArea { anchors.fill: parent; onClicked: clicks++ }
        }

        Rectangle {
            objectName: "zrootTilted"
            x: 301; y: 21; width: 23; height: 13
            rotation: 7
            antialiasing: true
            color: "blue"
            border.color: "black"
        }
    }
}
)";

class VideoRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kSoftwareGl);
        const QString folder = test::VideoHost::instance().folder();
        s_redBlue = test::makeClip(
            folder, QStringLiteral("red_blue"),
            QStringLiteral("color=red:s=1920x1080[l];color=blue:s=1920x1080[r];[l][r]hstack"), 3);
        s_green =
            test::makeClip(folder, QStringLiteral("green"), QStringLiteral("color=0x00ff00:s=640x360"), 3);
        s_noise = test::makeNoise(folder, QStringLiteral("noise.avi"));
    }

    void SetUp() override {
        ASSERT_EQ(test::VideoHost::instance().error(), QString());
        ASSERT_FALSE(s_redBlue.isEmpty());
        ASSERT_FALSE(s_green.isEmpty());
        ASSERT_FALSE(s_noise.isEmpty());
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&m_engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/video_render_test.qml")));
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_NE(m_window, nullptr) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), test::kFramesWaitMs));
    }

    void TearDown() override {
        NativeVideoController::setWaitLimit(NativeVideoController::kDefaultWaitLimit);
        m_window.reset();
        ZContainerManager::getInstance().setEnableZ(false);
    }

    // Grabs the window until the check holds (or the frames bound passes) and keeps the last picture.
    bool waitForPicture(const char *name, const std::function<bool(const QImage &)> &check) {
        QImage picture;
        const bool held = QTest::qWaitFor(
            [&] {
                picture = m_window->grabWindow();
                return check(picture);
            },
            test::kFramesWaitMs);
        test::saveScreenshot(picture, QStringLiteral("video_render_") + QLatin1String(name));
        return held;
    }

    void showSurface(const QVariantMap &media, Player *player) {
        m_window->setProperty("media", media);
        m_window->setProperty("player", QVariant::fromValue(player));
        m_window->property("surfaceLoader").value<QObject *>()->setProperty("active", true);
    }

    void hideSurface() {
        m_window->property("surfaceLoader").value<QObject *>()->setProperty("active", false);
    }

    // The green clip played in a loop on the surface until its first picture is shown; the surface's
    // picture item, or null when none was shown within the frames bound.
    VideoTextureItem *playGreenUntilShown(Player &player) {
        showSurface({{"id", 2}, {"is3D", false}, {"videoWidth", 640}, {"videoHeight", 360}}, &player);
        test::await(player.setPlaylistMode(PlaylistMode::loop));
        test::await(player.open({{{s_green, {}}}, 0}));
        VideoTextureItem *texture = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                texture = m_window->findChild<VideoTextureItem *>(QStringLiteral("videoTexture"));
                return texture != nullptr && texture->framesShown() > 0;
            },
            test::kFramesWaitMs);
        return shown ? texture : nullptr;
    }

    static bool near(QRgb pixel, QColor colour) {
        return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40 &&
               std::abs(qBlue(pixel) - colour.blue()) < 40;
    }

    static inline QString s_redBlue;
    static inline QString s_green;
    static inline QString s_noise;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    PlayerConfiguration m_silent{QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")};
};

TEST_F(VideoRenderTest, SideBySideVideoShowsBothEyesWithZOnAndTheLeftEyeWithZOff) {
    Player player(m_silent);
    showSurface(
        {{"id", 1}, {"is3D", true}, {"videoWidth", 3840}, {"videoHeight", 1080}, {"spliceType", "full"}},
        &player);
    EXPECT_TRUE(ZContainerManager::getInstance().enableZ()) << "a 3D video turns z on";
    test::await(player.setPlaylistMode(PlaylistMode::loop));
    test::await(player.open({{{s_redBlue, {}}}, 0}));

    EXPECT_TRUE(waitForPicture("3d_z_on", [](const QImage &picture) {
        return near(picture.pixel(160, 180), Qt::red) && near(picture.pixel(480, 180), Qt::blue);
    }));
    ZContainerManager::getInstance().setEnableZ(false);
    EXPECT_TRUE(waitForPicture("3d_z_off", [](const QImage &picture) {
        return near(picture.pixel(160, 180), Qt::red) && near(picture.pixel(480, 180), Qt::red);
    }));
    auto *texture = m_window->findChild<VideoTextureItem *>(QStringLiteral("videoTexture"));
    ASSERT_NE(texture, nullptr);
    EXPECT_GT(texture->framesShown(), 0);
}

TEST_F(VideoRenderTest, FlatVideoTransposedShowsItsPictureForBothEyes) {
    Player player(m_silent);
    showSurface({{"id", 2}, {"is3D", false}, {"videoWidth", 640}, {"videoHeight", 360}}, &player);
    test::await(player.setPlaylistMode(PlaylistMode::loop));
    test::await(player.open({{{s_green, {}}}, 0}));
    ZContainerManager::getInstance().setEnableZ(true);
    EXPECT_TRUE(waitForPicture("2d_transposed", [](const QImage &picture) {
        return near(picture.pixel(160, 180), QColor(0, 255, 0)) &&
               near(picture.pixel(480, 180), QColor(0, 255, 0)) && near(picture.pixel(320, 180), Qt::black);
    }));
}

// The orders in which a file that cannot be played follows a clip: the clip stopped first (the
// player left and opened again), or replaced while it plays.
struct UnplayableAfterClip {
    const char *name;
    bool stoppedFirst;
};

// The case's name in the test's name, which the test runner lists.
void PrintTo(const UnplayableAfterClip &order, std::ostream *out) {
    *out << order.name;
}

class UnplayableAfterClipTest : public VideoRenderTest,
                                public ::testing::WithParamInterface<UnplayableAfterClip> {};

// A file that cannot be played shows no picture: nothing of the clip before it.
TEST_P(UnplayableAfterClipTest, ShowsNothingOfTheClip) {
    const QString name = QStringLiteral("unplayable_") + QLatin1String(GetParam().name);
    Player player(m_silent);
    int failures = 0;
    QObject::connect(&player, &Player::logMessage, &player, [&failures](const QString &text) {
        failures += text.startsWith(QStringLiteral("playback failed"));
    });
    showSurface(
        {{"id", 1}, {"is3D", true}, {"videoWidth", 3840}, {"videoHeight", 1080}, {"spliceType", "full"}},
        &player);
    test::await(player.setPlaylistMode(PlaylistMode::loop));
    test::await(player.open({{{s_redBlue, {}}}, 0}));
    ASSERT_TRUE(waitForPicture(qPrintable(name + QStringLiteral("_clip")), [](const QImage &picture) {
        return near(picture.pixel(160, 180), Qt::red) && near(picture.pixel(480, 180), Qt::blue);
    }));
    if (GetParam().stoppedFirst) {
        hideSurface();
        test::await(player.stop());
        showSurface({{"id", 3}, {"is3D", false}}, &player);
    }
    test::await(player.open({{{s_noise, {}}}, 0}));
    ASSERT_TRUE(test::eventually([&] { return failures > 0; }));
    // Below the drawn pointer, which rests at the top left of each eye.
    QPoint shown;
    EXPECT_TRUE(waitForPicture(qPrintable(name),
                               [&](const QImage &picture) {
                                   for (int y = 32; y < 360; y += 24) {
                                       for (int x = 8; x < 640; x += 24) {
                                           if (!near(picture.pixel(x, y), Qt::black)) {
                                               shown = QPoint(x, y);
                                               return false;
                                           }
                                       }
                                   }
                                   return true;
                               }))
        << "a picture at " << shown.x() << ", " << shown.y();
}

INSTANTIATE_TEST_SUITE_P(Orders, UnplayableAfterClipTest,
                         ::testing::Values(UnplayableAfterClip{"after_stop", true},
                                           UnplayableAfterClip{"replacing", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The next item shows its own first picture even while paused: nothing of the one before, and not
// nothing either.
TEST_F(VideoRenderTest, AnItemOpenedPausedShowsItsOwnFirstPicture) {
    Player player(m_silent);
    showSurface({{"id", 2}, {"is3D", false}, {"videoWidth", 640}, {"videoHeight", 360}}, &player);
    test::await(player.setPlaylistMode(PlaylistMode::loop));
    test::await(player.open({{{s_redBlue, {}}}, 0}));
    ASSERT_TRUE(waitForPicture("paused_next_before",
                               [](const QImage &picture) { return near(picture.pixel(160, 180), Qt::red); }));
    test::await(player.open({{{s_green, {}}}, 0}, false));
    EXPECT_TRUE(waitForPicture("paused_next", [](const QImage &picture) {
        return near(picture.pixel(160, 180), QColor(0, 255, 0)) &&
               near(picture.pixel(480, 180), QColor(0, 255, 0));
    }));
}

// A new picture is drawn in a frame that the render thread asks for itself: the scene is not
// synchronised with the UI thread for it, so the UI thread never waits there for a frame in
// progress.
TEST_F(VideoRenderTest, NewPicturesAreShownWithoutSynchronisingTheScene) {
    Player player(m_silent);
    VideoTextureItem *const texture = playGreenUntilShown(player);
    ASSERT_NE(texture, nullptr);
    // Counted on the render thread; the window may sync again after this test.
    const auto syncs = std::make_shared<std::atomic<int>>(0);
    QObject::connect(
        m_window.get(), &QQuickWindow::beforeSynchronizing, m_window.get(), [syncs] { ++*syncs; },
        Qt::DirectConnection);
    const int shownBefore = texture->framesShown();
    constexpr int kPictures = 20;
    ASSERT_TRUE(QTest::qWaitFor([&] { return texture->framesShown() >= shownBefore + kPictures; },
                                test::kFramesWaitMs));
    EXPECT_LT(syncs->load(), kPictures / 4) << "pictures shown: " << texture->framesShown() - shownBefore;
}

// The render thread draws the scene as it stands until the next sync takes a gone surface's node
// away: the frames it draws meanwhile, with new pictures coming, reach nothing of the surface.
TEST_F(VideoRenderTest, FramesDrawnAfterTheSurfaceWentBeforeTheNextSyncReachNothingOfIt) {
    Player player(m_silent);
    VideoTextureItem *const texture = playGreenUntilShown(player);
    ASSERT_NE(texture, nullptr);
    delete texture;
    // The UI thread takes no event meanwhile, so the scene is not synchronised: each frame is one
    // the render thread draws for a new picture.
    for (int frame = 0; frame < 10; ++frame) {
        TextureFrames::repaint(m_window.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(waitForPicture(
        "surface_gone", [](const QImage &picture) { return near(picture.pixel(320, 180), Qt::white); }));
}

TEST_F(VideoRenderTest, ZRootDrawsItsSubtreeForEachEyeAndInputIsNotMoved) {
    const int top = 400 + 100;
    ZContainerManager::getInstance().setEnableZ(false);
    EXPECT_TRUE(waitForPicture("zroot_off", [&](const QImage &picture) {
        return near(picture.pixel(50, top), Qt::red) && near(picture.pixel(25, top), Qt::white) &&
               near(picture.pixel(225, top), Qt::white);
    }));
    ZContainerManager::getInstance().setEnableZ(true);
    EXPECT_TRUE(waitForPicture("zroot_on", [&](const QImage &picture) {
        return near(picture.pixel(25, top), Qt::red) && near(picture.pixel(225, top), Qt::red) &&
               near(picture.pixel(50, top), Qt::white) && near(picture.pixel(25, 400 + 80), Qt::white);
    }));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(50, top));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_window->property("clicks").toInt() == 1; }, test::kFramesWaitMs));
}

// While z is off the subtree is drawn as it is and its layer rests; z on again draws what the
// subtree shows now for each eye, not what it showed when z went off.
TEST_F(VideoRenderTest, ZRootTurnedOnAgainDrawsItsSubtreeAsItIsNow) {
    const int top = 400 + 100;
    ZContainerManager::getInstance().setEnableZ(true);
    EXPECT_TRUE(waitForPicture("zroot_first_on", [&](const QImage &picture) {
        return near(picture.pixel(25, top), Qt::red) && near(picture.pixel(225, top), Qt::red);
    }));
    ZContainerManager::getInstance().setEnableZ(false);
    EXPECT_TRUE(waitForPicture("zroot_off_before_change", [&](const QImage &picture) {
        return near(picture.pixel(50, top), Qt::red) && near(picture.pixel(225, top), Qt::white);
    }));
    auto *mark = m_window->findChild<QQuickItem *>(QStringLiteral("zrootMark"));
    ASSERT_NE(mark, nullptr);
    mark->setProperty("color", QColor(Qt::blue));
    EXPECT_TRUE(waitForPicture(
        "zroot_off_changed", [&](const QImage &picture) { return near(picture.pixel(50, top), Qt::blue); }));
    ZContainerManager::getInstance().setEnableZ(true);
    EXPECT_TRUE(waitForPicture("zroot_on_again", [&](const QImage &picture) {
        return near(picture.pixel(25, top), Qt::blue) && near(picture.pixel(225, top), Qt::blue) &&
               near(picture.pixel(50, top), Qt::white);
    }));
}

// A z-root taken out of the window and put back (its nodes went with the scene it left) draws
// both eyes again.
TEST_F(VideoRenderTest, ZRootPutBackIntoTheWindowDrawsForEachEyeAgain) {
    const int top = 400 + 100;
    ZContainerManager::getInstance().setEnableZ(true);
    auto *root = m_window->findChild<QQuickItem *>(QStringLiteral("zroot"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(waitForPicture("zroot_before_leaving", [&](const QImage &picture) {
        return near(picture.pixel(25, top), Qt::red) && near(picture.pixel(225, top), Qt::red);
    }));
    root->setParentItem(nullptr);
    EXPECT_TRUE(waitForPicture("zroot_gone", [&](const QImage &picture) {
        return near(picture.pixel(25, top), Qt::white) && near(picture.pixel(225, top), Qt::white);
    }));
    root->setParentItem(m_window->contentItem());
    EXPECT_TRUE(waitForPicture("zroot_back", [&](const QImage &picture) {
        return near(picture.pixel(25, top), Qt::red) && near(picture.pixel(225, top), Qt::red);
    }));
}

// Each eye shows the subtree squeezed to half the width, pixel for pixel (two columns averaged into
// one), wherever in the z-root its content lies: nothing cut off, nothing shifted.
TEST_F(VideoRenderTest, ZRootEyesShowTheWholeSubtreeSqueezedWhereverItsContentMoves) {
    const QRect area(0, 400, 400, 200);
    auto *tilted = m_window->findChild<QQuickItem *>(QStringLiteral("zrootTilted"));
    ASSERT_NE(tilted, nullptr);
    // The z-off picture squeezed as the eyes squeeze it: the mismatching pixels of both eyes.
    auto mismatches = [&](const QImage &off, const QImage &on) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = 0; x < area.width() / 2; ++x) {
                const QRgb a = off.pixel(2 * x, y);
                const QRgb b = off.pixel(2 * x + 1, y);
                const QColor squeezed((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2,
                                      (qBlue(a) + qBlue(b)) / 2);
                for (const int eye : {0, area.width() / 2}) {
                    const QRgb shown = on.pixel(eye + x, y);
                    count += std::abs(qRed(shown) - squeezed.red()) > 3 ||
                             std::abs(qGreen(shown) - squeezed.green()) > 3 ||
                             std::abs(qBlue(shown) - squeezed.blue()) > 3;
                }
            }
        }
        return count;
    };
    // Frames of the window's own, not only grabs: the texture is fitted to the content before them.
    auto framesPass = [&] {
        int prepared = 0;
        const QMetaObject::Connection counting = QObject::connect(
            m_window.get(), &QQuickWindow::afterAnimating, m_window.get(), [&] { ++prepared; });
        const bool passed = QTest::qWaitFor(
            [&] {
                m_window->update();
                return prepared >= 2;
            },
            test::kFramesWaitMs);
        QObject::disconnect(counting);
        return passed;
    };
    for (const QPointF place : {QPointF(301, 21), QPointF(120, 151), QPointF(370, 185)}) {
        const QString name = QStringLiteral("zroot_squeezed_%1_%2").arg(place.x()).arg(place.y());
        ZContainerManager::getInstance().setEnableZ(false);
        tilted->setPosition(place);
        ASSERT_TRUE(framesPass());
        QImage off;
        ASSERT_TRUE(waitForPicture(qPrintable(name + QStringLiteral("_off")), [&](const QImage &picture) {
            off = picture;
            return near(picture.pixel(50, 500), Qt::red) && near(picture.pixel(25, 500), Qt::white);
        }));
        ZContainerManager::getInstance().setEnableZ(true);
        ASSERT_TRUE(framesPass());
        int wrong = -1;
        EXPECT_TRUE(waitForPicture(qPrintable(name + QStringLiteral("_on")),
                                   [&](const QImage &picture) {
                                       wrong = mismatches(off, picture);
                                       return wrong == 0;
                                   }))
            << "at " << place.x() << ", " << place.y() << ": " << wrong << " pixels differ";
    }
}

// No window could draw the output while the application waited for its announcement; the next
// opening asks again and gets it, instead of waiting out its limit as well.
TEST_F(VideoRenderTest, AnOutputThatMissedItsAnnouncementIsAnnouncedOnTheNextCreation) {
    m_window->hide();
    NativeVideoController::setWaitLimit(std::chrono::milliseconds(300));
    Player player(m_silent);
    const VideoControllerConfiguration configuration{640, 360, true, {}};
    VideoController missed(&player, configuration);
    EXPECT_THROW(test::await(missed.waitUntilCreated()), std::runtime_error);
    EXPECT_EQ(NativeVideoController::find(player.handle()), nullptr);

    NativeVideoController::setWaitLimit(NativeVideoController::kDefaultWaitLimit);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), test::kFramesWaitMs));
    VideoController again(&player, configuration);
    test::await(again.waitUntilFirstFrameRendered());
    EXPECT_GT(again.textureId(), 0);
    EXPECT_NE(NativeVideoController::find(player.handle()), nullptr);
}

} // namespace
} // namespace stelo
