// The player page on the X server (Xvfb, Mesa's software OpenGL) with the real player, the real
// video-output plugin and clips made at test time: the controls' show and hide timing, the hidden
// system pointer, the controls drawn for both eyes, the keys after a click on the volume slider,
// the drawn pointer, the subtitles above the bars, and the way back out of full screen.
// Screenshots go into build/<preset>/screens/.

#include "manager/media/player_manager.h"
#include "ui/router_config/stelo_router_config.h"
#include "ui/shell/engine_services.h"
#include "ui/widget/video/controls/video_controls_state.h"
#include "ui/widget/video/custom_cursor_painter.h"
#include "ui/widget/zcontainer/z_container_manager.h"

#include "support/eventually.h"
#include "support/player_page_scene.h"
#include "support/qml_warnings.h"
#include "support/screenshot.h"
#include "support/test_clips.h"
#include "support/video_host.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

Q_IMPORT_QML_PLUGIN(SteloPlugin)

namespace stelo {
namespace {

// Mesa's software renderer, whatever the machine has; read when the first context is made.
const bool kSoftwareGl = qputenv("LIBGL_ALWAYS_SOFTWARE", "1");

// Builds one playlist entry. The is3D flag picks both the id and the name: video(s_deep, true,
// 1280, 360) gives id 1, "Deep clip", and video(s_flat, false, 640, 360) gives id 2, "Flat clip".
QVariantMap video(const QString &path, bool is3D, qint64 width, qint64 height) {
    return {{"id", is3D ? 1 : 2},    {"name", is3D ? "Deep clip" : "Flat clip"},
            {"path", path},          {"is3D", is3D},
            {"encodeFormat", "AVC"}, {"videoWidth", width},
            {"videoHeight", height}, {"spliceType", "full"}};
}

// Each test gets a fresh engine, router and window, and starts once the first playlist entry is
// already playing. The clips and the subtitle file are made once for the whole suite.
class VideoPlayerPageTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test and writes the clips into the host's folder. A
    // failed assert here does not stop the tests, so SetUp checks the clip paths again.
    static void SetUpTestSuite() {
        // Reading the constant here makes sure its initialiser has run. qputenv returns false when
        // the variable could not be set.
        ASSERT_TRUE(kSoftwareGl);
        const QString folder = test::VideoHost::instance().folder();
        // Red on the left and blue on the right, stacked side by side: two 640x360 pictures make
        // one 1280x360 frame, the size the playlist gives for this entry.
        s_deep =
            test::makeClip(folder, QStringLiteral("deep"),
                           QStringLiteral("color=red:s=640x360[l];color=blue:s=640x360[r];[l][r]hstack"), 4);
        s_flat =
            test::makeClip(folder, QStringLiteral("flat"), QStringLiteral("color=0x00ff00:s=640x360"), 4);
        // libmpv picks up a subtitle file named as the clip.
        QFile subtitles(folder + QStringLiteral("/deep.srt"));
        ASSERT_TRUE(subtitles.open(QIODevice::WriteOnly));
        // One cue that runs from the clip's start to the first minute, so the text is on screen
        // from the first picture the tests wait for.
        subtitles.write(QByteArray("1\n00:00:00,000 --> 00:01:00,000\n") + kSubtitle + "\n");
    }

    // Written into the .srt file and compared with the subtitle item's text, so both sides always
    // use the same string.
    static constexpr const char *kSubtitle = "Subtitles above the bars";

    // The order matters: the services first, then the router on the player page, then the scene,
    // then the wait for playback.
    void SetUp() override {
        // An empty error string means the shared video host came up.
        ASSERT_EQ(test::VideoHost::instance().error(), QString());
        ASSERT_FALSE(s_deep.isEmpty());
        ASSERT_FALSE(s_flat.isEmpty());
        EngineServices::install(&m_engine);
        // Opens the player page for playlist entry 0 (the 3D clip) before the scene exists, so the
        // scene reads a router that is already on that page.
        m_router.push(SteloRouter::videoPlayerLocation(0), m_playList);
        ASSERT_EQ(m_router.page(), SteloRouter::Page::VideoPlayer);
        QQmlComponent component(&m_engine);
        // The qrc URL names this scene's source in any QML warning. TearDown keeps only warnings
        // that contain "qrc:", so warnings from this scene count against the page.
        component.setData(test::kPlayerPageScene, QUrl(QStringLiteral("qrc:/video_player_page_test.qml")));
        // The initial properties are set before the root finishes creating. qobject_cast gives
        // null if the root is not a window, and the next assert then reports the component's
        // errors.
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{"playList", m_playList}, {"router", QVariant::fromValue(&m_router)}})));
        ASSERT_NE(m_window, nullptr) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get(), test::kFramesWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item("videoControls") != nullptr; }, test::kFramesWaitMs))
            << "the player comes after full screen and the engine's load";
        Player *player = PlayerManager::getInstance().player();
        ASSERT_NE(player, nullptr) << "the page has the player made before it shows it";
        // A running player whose position has passed 300 means the clip really plays before any
        // test begins.
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->playing() && player->position() > 300; },
                                    test::kFramesWaitMs));
    }

    void TearDown() override {
        // The page's QML loads and runs without a warning. (The scene graph's own note about a
        // texture not there yet, while the video output makes its first frame, is not the page's.)
        const QStringList pageWarnings = test::WarningCollector::warnings().filter(QStringLiteral("qrc:"));
        EXPECT_TRUE(pageWarnings.isEmpty()) << pageWarnings.join('\n').toStdString();
        m_window.reset();
        // The z switch belongs to a manager that all tests share, and the 3D clip turns it on.
        // Switching it off here lets each test start with z off.
        ZContainerManager::getInstance().setEnableZ(false);
    }

    // Searches by objectName under the window's content item and returns null when nothing
    // matches. The tests use that null to tell that the bars are unmounted.
    QQuickItem *item(const QString &name) const { return test::findItemBelow(m_window->contentItem(), name); }

    QObject *controlsState() const {
        // Assumes the controls item exists. SetUp already waited for it.
        return item("videoControls")->property("controlsState").value<QObject *>();
    }

    void moveMouse(QPoint position) {
        QTest::mouseMove(m_window.get(), position);
        // Handles the move before the caller checks any state that depends on it.
        QCoreApplication::processEvents();
    }

    // Keeps the bars shown: a movement each call, by a pixel at the point (the window's centre
    // column, a third down, by default). The hide timer counts its three seconds in wall time while
    // the bars fade in frames, which a loaded machine draws slowly: a test that waits for a fade
    // to end keeps the pointer moving.
    void jiggle() { jiggle(QPoint(m_window->width() / 2, m_window->height() / 3)); }
    void jiggle(QPoint at) {
        // Swaps between the point and one pixel to its right, so every call is a real movement
        // even when the point stays the same. For example, the first call goes to x+1 and the
        // second back to x.
        m_jiggle = !m_jiggle;
        moveMouse(at + QPoint(m_jiggle ? 1 : 0, 0));
    }

    // What happens to the bars while act runs: the hide timer starting and ending, the state
    // showing and hiding them, their opacity reaching 1 and leaving it, their mounting.
    static QStringList barEvents(MaterialDesktopVideoControlsState *state, QQuickItem *bars,
                                 const std::function<void()> &act) {
        using State = MaterialDesktopVideoControlsState;
        QStringList events;
        // Owns every connection made below. It is destroyed on return, which cuts the lambdas
        // loose from the locals they capture by reference.
        QObject watcher;
        QObject::connect(state, &State::hideTimerActiveChanged, &watcher,
                         [&] { events << (state->hideTimerActive() ? "timer started" : "timer ended"); });
        QObject::connect(state, &State::visibleChanged, &watcher,
                         [&] { events << (state->visible() ? "shown" : "hidden"); });
        QObject::connect(state, &State::mountChanged, &watcher,
                         [&] { events << (state->mount() ? "mounted" : "unmounted"); });
        // Keeps the previous opacity, so one fade logs a single event instead of one per frame: 0
        // → 0.4 → 1 logs only "opaque", and 1 → 0.6 → 0 logs only "fading".
        qreal opacity = bars->opacity();
        QObject::connect(bars, &QQuickItem::opacityChanged, &watcher, [&] {
            if (bars->opacity() == 1.0) {
                events << "opaque";
            } else if (opacity == 1.0) {
                events << "fading";
            }
            opacity = bars->opacity();
        });
        // The events are recorded only while act runs, and the list comes back in signal order.
        act();
        return events;
    }

    QImage screenshot(const char *name) {
        const QImage picture = m_window->grabWindow();
        // Saved under the "video_player_" prefix, so pictures from this suite don't clash with the
        // render suite's.
        test::saveScreenshot(picture, QStringLiteral("video_player_") + QLatin1String(name));
        return picture;
    }

    static inline QString s_deep;
    static inline QString s_flat;
    test::WarningCollector m_warnings;
    QQmlEngine m_engine;
    SteloRouter m_router;
    // The suite statics are already filled in when each fixture is built. Entry 0 is the 3D clip
    // that SetUp pushes.
    QVariantList m_playList{video(s_deep, true, 1280, 360), video(s_flat, false, 640, 360)};
    std::unique_ptr<QQuickWindow> m_window;
    bool m_jiggle = false;
};

TEST_F(VideoPlayerPageTest, BarsAppearOnAMouseMoveAndAreGoneThreeSecondsAfterIt) {
    QQuickItem *bars = item("videoControlsBars");
    ASSERT_NE(bars, nullptr);
    const QPoint centre(m_window->width() / 2, m_window->height() / 3);
    // The pointer may rest over the window from the start: let the bars go first.
    moveMouse(centre - QPoint(5, 5));
    // No mount means the bars are gone entirely, not merely transparent.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !controlsState()->property("mount").toBool(); }, test::kFramesWaitMs));
    EXPECT_EQ(bars->opacity(), 0);
    EXPECT_EQ(item("seekBar"), nullptr) << "hidden bars do not exist";

    // The three seconds are the hide timer's: the bars stay until it ends, and what hides them
    // follows its end, in order. The pointer moves on until the bars are opaque (each movement
    // starts the timer again), then rests.
    auto *state = qobject_cast<MaterialDesktopVideoControlsState *>(controlsState());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->hideDelay(), 3000);
    // Everything inside runs while barEvents records, including the wait for the bars to unmount.
    const QStringList events = barEvents(state, bars, [&] {
        moveMouse(centre);
        EXPECT_TRUE(state->visible());
        EXPECT_EQ(m_window->cursor().shape(), Qt::BlankCursor) << "the drawn pointer is the one that shows";
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                jiggle();
                return bars->opacity() == 1.0;
            },
            test::kFramesWaitMs));
        screenshot("bars_shown");
        EXPECT_NE(item("videoActionBar"), nullptr);
        EXPECT_NE(item("seekBar"), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state->mount(); }, test::kFramesWaitMs));
    });
    const QStringList shown{"mounted", "shown", "timer started"};
    // At least one event must follow the three opening ones.
    ASSERT_GE(events.size(), shown.size() + 1) << events.join(", ").toStdString();
    EXPECT_EQ(events.mid(0, shown.size()), shown) << events.join(", ").toStdString();
    // indexOf gives -1 when the timer never ended, which fails the assert.
    const qsizetype ended = events.indexOf("timer ended");
    ASSERT_GT(ended, 0) << events.join(", ").toStdString();
    // The events between the opening three and the timer's end. Take "mounted, shown, timer
    // started, opaque, timer started, timer ended, …": here ended is 5 and this slice is "opaque,
    // timer started".
    const QStringList meanwhile = events.mid(shown.size(), ended - shown.size());
    EXPECT_EQ(meanwhile.count("opaque"), 1) << events.join(", ").toStdString();
    EXPECT_EQ(meanwhile.count("opaque") + meanwhile.count("timer started"), meanwhile.size())
        << "the bars stay until the timer ends: " << events.join(", ").toStdString();
    // Any earlier "timer ended", for example from a restart of the timer, would move the index to
    // that point and break this exact tail.
    EXPECT_EQ(events.mid(ended), QStringList({"timer ended", "hidden", "fading", "unmounted"}))
        << "then they fade out and go: " << events.join(", ").toStdString();
    EXPECT_EQ(bars->opacity(), 0);
    EXPECT_EQ(item("seekBar"), nullptr) << "after the fade the bars no longer exist";
}

// The same page playing a ten-minute video, whose played part moves by a fraction of a pixel with
// each picture.
class LongVideoPlayerPageTest : public VideoPlayerPageTest {
protected:
    // Runs the base setup first, so the 3D and flat clips also exist: SetUp still checks them.
    static void SetUpTestSuite() {
        VideoPlayerPageTest::SetUpTestSuite();
        // Going by the class comment, a ten-minute clip; the last argument matches the rate the
        // class comment implies.
        s_long = test::makeClip(test::VideoHost::instance().folder(), QStringLiteral("long"),
                                QStringLiteral("color=0x00ff00:s=320x180"), 600, 25);
    }

    // Runs after the member initialisers and before SetUp, so the router and the scene get only
    // the long clip.
    LongVideoPlayerPageTest() { m_playList = {video(s_long, false, 320, 180)}; }

    static inline QString s_long;
};

TEST_F(LongVideoPlayerPageTest, ThePlayedPartGrowsByWholePixelsNotWithEachPicture) {
    ASSERT_FALSE(s_long.isEmpty());
    Player *player = PlayerManager::getInstance().player();
    // Moves the pointer until the bars are mounted and the fill item exists.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            jiggle();
            return item("seekPlayedFill") != nullptr;
        },
        test::kFramesWaitMs));
    QQuickItem *played = item("seekPlayedFill");
    const qreal ratio = m_window->effectiveDevicePixelRatio();
    QList<qreal> widths;
    int positions = 0;
    QObject watcher;
    QObject::connect(played, &QQuickItem::widthChanged, &watcher, [&] { widths << played->width(); });
    // Counts every position update, not only the ones that change the fill's width.
    QObject::connect(player, &Player::positionChanged, &watcher, [&] { ++positions; });
    const qint64 start = player->position();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            jiggle();
            return positions >= 75;
        },
        test::kFramesWaitMs));
    // If it were a different item, the widths would have come from a fill that was removed
    // partway.
    ASSERT_EQ(item("seekPlayedFill"), played) << "the bars stayed while the video played";
    // The share of the clip played times the track width in device pixels. For example, a 3000
    // step out of 600000 on a 1000-wide track at ratio 1 gives 5 pixels, which allows 4 to 6 width
    // changes.
    const qreal pixelsCrossed = static_cast<qreal>(player->position() - start) /
                                static_cast<qreal>(player->duration()) * item("seekTrack")->width() * ratio;
    EXPECT_LE(widths.size(), std::ceil(pixelsCrossed) + 1)
        << positions << " positions, " << pixelsCrossed << " pixels crossed";
    EXPECT_GE(widths.size(), std::floor(pixelsCrossed) - 1) << "the played part grows as the video plays";
    // Counts widths that don't land on a device pixel. At ratio 2, a width of 12.5 gives 25 and
    // passes, while 12.3 gives 24.6 and is counted.
    const auto fractional = std::count_if(widths.cbegin(), widths.cend(), [&](qreal width) {
        return width * ratio != std::round(width * ratio);
    });
    EXPECT_EQ(fractional, 0) << "each width ends on a whole pixel";
}

TEST_F(VideoPlayerPageTest, TheSideBySideVideoPlaysFullScreenForBothEyes) {
    EXPECT_EQ(m_window->visibility(), QWindow::FullScreen);
    const int middle = m_window->height() / 2;
    // Allows each channel to differ by less than 40, which covers software rendering and colour
    // conversion.
    auto near = [](QColor colour, QColor expected) {
        return std::abs(colour.red() - expected.red()) < 40 &&
               std::abs(colour.green() - expected.green()) < 40 &&
               std::abs(colour.blue() - expected.blue()) < 40;
    };
    QImage picture;
    // Keeps grabbing until the left quarter shows the clip's red half and the right quarter its
    // blue half.
    const bool shown = QTest::qWaitFor(
        [&] {
            picture = m_window->grabWindow();
            return near(picture.pixelColor(m_window->width() / 4, middle), Qt::red) &&
                   near(picture.pixelColor(m_window->width() * 3 / 4, middle), Qt::blue);
        },
        test::kFramesWaitMs);
    screenshot("playing");
    // Comes after the screenshot, so the last grab is saved even when the check fails.
    EXPECT_TRUE(shown) << "the left eye's picture left, the right eye's right";
}

TEST_F(VideoPlayerPageTest, WithZOnTheShownControlsDrawThePlayedPartInBothHalves) {
    EXPECT_TRUE(ZContainerManager::getInstance().enableZ()) << "a 3D video turns z on";
    const int width = m_window->width();
    // A row measured from the bottom edge in fixed steps. cyanIn scans three rows above it and
    // three below.
    const int trackY = m_window->height() - 56 - 36 + 16 + 18;
    auto cyanIn = [&](const QImage &picture, int from, int to) {
        for (int y = trackY - 3; y <= trackY + 3; ++y) {
            for (int x = from; x < to; ++x) {
                const QColor colour = picture.pixelColor(x, y);
                // Near-cyan, meaning low red with high green and blue, is how the played fill is
                // recognised.
                if (colour.red() < 60 && colour.green() > 200 && colour.blue() > 200) {
                    return true;
                }
            }
        }
        return false;
    };
    QImage picture;
    const bool both = QTest::qWaitFor(
        [&] {
            jiggle();
            picture = m_window->grabWindow();
            return cyanIn(picture, 0, width / 2) && cyanIn(picture, width / 2, width);
        },
        test::kFramesWaitMs);
    screenshot("z_on_controls");
    EXPECT_TRUE(both) << "the played fill shows for the left and the right eye";
    ZContainerManager::getInstance().setEnableZ(false);
    const bool leftOnly = QTest::qWaitFor(
        [&] {
            jiggle();
            picture = m_window->grabWindow();
            // With z off, only the left 40 columns may show the fill; the right 40 must not.
            return cyanIn(picture, 0, 40) && !cyanIn(picture, width - 40, width);
        },
        test::kFramesWaitMs);
    screenshot("z_off_controls");
    EXPECT_TRUE(leftOnly) << "with z off the bar is drawn once, from the left edge";
}

TEST_F(VideoPlayerPageTest, AfterAClickOnTheVolumeSliderTheKeysStillDriveTheControls) {
    // Key clicks go to the active window, so it has to be active before the keys are sent.
    m_window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    moveMouse(QPoint(m_window->width() / 2, m_window->height() / 3));
    QQuickItem *mute = nullptr;
    // The assignment inside the lambda keeps the item that was found for use below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (mute = item("muteButton")) != nullptr; }, test::kFramesWaitMs));
    const QPoint onMute = mute->mapToScene(QPointF(mute->width() / 2, mute->height() / 2)).toPoint();
    QQuickItem *panel = item("volumePanel");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            jiggle(onMute);
            // The mute button is hovered until the panel reaches a width of 82.
            return panel->width() == 82;
        },
        test::kFramesWaitMs))
        << "the slider opens on hover";
    QQuickItem *slider = item("volumeSlider");
    const QPoint onSlider = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2)).toPoint();
    moveMouse(onSlider);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, onSlider);
    Player *player = PlayerManager::getInstance().player();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            jiggle(onSlider);
            // A click at the slider's middle is expected to give a volume of 50.
            return std::abs(player->volume() - 50) < 1;
        },
        test::kFramesWaitMs))
        << "the click sets the volume";
    EXPECT_FALSE(slider->hasFocus());
    EXPECT_FALSE(slider->hasActiveFocus());
    EXPECT_TRUE(item("videoControls")->hasActiveFocus()) << "the controls keep the keys";

    // The player takes the requests in the order sent: by the time the volume Up asks for has
    // come, a change asked by Left or Right would have come first.
    const double volume = player->volume();
    // Records every volume change from here on, together with its new value.
    QSignalSpy volumes(player, &Player::volumeChanged);
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QTest::keyClick(m_window.get(), Qt::Key_Left);
    QTest::keyClick(m_window.get(), Qt::Key_Up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(player->volume() - (volume + 5)) < 0.01; },
                                test::kFramesWaitMs))
        << "Up steps the volume by 5, as the controls do";
    // Every recorded change except the last must carry the starting volume; the last is Up's. If
    // Up's change is the only one, the loop checks nothing.
    for (qsizetype index = 0; index + 1 < volumes.size(); ++index) {
        EXPECT_EQ(volumes.at(index).at(0).toDouble(), volume) << "Left and Right seek; they leave the volume";
    }
}

TEST_F(VideoPlayerPageTest, TheDrawnPointerIsAsLargeAsTheArrowAndFollowsThePointer) {
    // Z goes off, so the pointer is checked with the picture drawn once.
    ZContainerManager::getInstance().setEnableZ(false);
    auto *painter = qobject_cast<CustomCursorPainter *>(item("customCursorPainter"));
    ASSERT_NE(painter, nullptr);
    EXPECT_LT(painter->width(), 16);
    EXPECT_LT(painter->height(), 22);
    // Two points far apart show that the item follows the pointer rather than just happening to
    // sit at one of them.
    for (const QPoint at : {QPoint(300, 200), QPoint(900, 500)}) {
        moveMouse(at);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return painter->pointerPosition() == QPointF(at); }, test::kFramesWaitMs));
        const QPointF corner = painter->mapToScene(QPointF(0, 0));
        // The item's top left sits 1.5 pixels up and left of the pointer: a pointer at (300, 200)
        // puts it at (298.5, 198.5).
        EXPECT_EQ(corner, QPointF(at) - QPointF(1.5, 1.5)) << "the arrow's item sits at the pointer";
        QImage picture;
        // Inside the arrow (white), and the outline's black at its left edge.
        const bool drawn = QTest::qWaitFor(
            [&] {
                picture = m_window->grabWindow();
                // A sample inside the arrow, two pixels right of the pointer and nine down. It
                // passes when every channel is above 220.
                const QColor inside = picture.pixelColor(at + QPoint(2, 9));
                return inside.red() > 220 && inside.green() > 220 && inside.blue() > 220;
            },
            test::kFramesWaitMs);
        screenshot("drawn_pointer");
        EXPECT_TRUE(drawn) << at.x() << "," << at.y();
    }
}

TEST_F(VideoPlayerPageTest, SubtitlesShowInTheirStyleAndRiseAboveTheBarsWhileTheyShow) {
    QQuickItem *subtitle = item("videoSubtitle");
    ASSERT_NE(subtitle, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return subtitle->property("text").toString() == kSubtitle; },
                                test::kFramesWaitMs));
    EXPECT_TRUE(subtitle->isVisible());
    EXPECT_EQ(subtitle->property("font").value<QFont>().pixelSize(), 32);
    EXPECT_EQ(subtitle->property("color").value<QColor>(), QColor(Qt::white));
    // The distance from the subtitle's bottom edge down to the window's bottom edge.
    const auto bottomGap = [&] {
        return m_window->height() - subtitle->mapToScene(QPointF(0, subtitle->height())).y();
    };
    // The pointer may rest over the window from the start: let the bars go first.
    moveMouse(QPoint(m_window->width() / 2, m_window->height() / 3));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !controlsState()->property("mount").toBool(); }, test::kFramesWaitMs));
    // With no bars mounted, the subtitle rests 24 pixels above the bottom.
    EXPECT_NEAR(bottomGap(), 24, 0.5);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            jiggle();
            return item("videoBottomBar") != nullptr;
        },
        test::kFramesWaitMs));
    // From 24 up to 80: the bottom bar takes 56 pixels.
    EXPECT_NEAR(bottomGap(), 80, 0.5) << "raised by the bottom bar's height";
    QQuickItem *bar = item("videoBottomBar");
    // The subtitle's bottom edge must not reach below the top of the bar.
    EXPECT_LE(subtitle->mapToScene(QPointF(0, subtitle->height())).y(), bar->mapToScene(QPointF(0, 0)).y());
    screenshot("subtitle_raised");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !controlsState()->property("visible").toBool(); }, test::kFramesWaitMs));
    EXPECT_NEAR(bottomGap(), 24, 0.5) << "lowered again as the bars go";
}

TEST_F(VideoPlayerPageTest, QuitReturnsToTheLibraryAndLeavesFullScreen) {
    EXPECT_EQ(m_window->visibility(), QWindow::FullScreen);
    moveMouse(QPoint(m_window->width() / 2, m_window->height() / 3));
    QQuickItem *back = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (back = item("videoBackButton")) != nullptr; }, test::kFramesWaitMs));
    // The click is sent only once the bars are fully shown.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            jiggle();
            return item("videoControlsBars")->opacity() == 1.0;
        },
        test::kFramesWaitMs));
    const QPoint centre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint();
    moveMouse(centre);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre);
    // Checked right after the click: the route has already changed by the time mouseClick returns.
    EXPECT_EQ(m_router.page(), SteloRouter::Page::Shell) << "back to the shell with the library";
    EXPECT_EQ(m_router.rootDepth(), 1);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_window->visibility() != QWindow::FullScreen; }, test::kFramesWaitMs));
    // Leaving full screen must also clear the frameless flag.
    EXPECT_FALSE(m_window->flags().testFlag(Qt::FramelessWindowHint));
}

} // namespace
} // namespace stelo
