// The desktop controls' states: showing and hiding, keys, presses, volume, the seek bar's parts,
// the position label, the mute sequence and the 2D/3D button, against the real libmpv player
// without picture or sound. The hide timer is driven by the test, not waited for.

#include "ui/widget/video/controls/position_indicator_state.h"
#include "ui/widget/video/controls/seek_bar_state.h"
#include "ui/widget/video/controls/video_controls_state.h"
#include "ui/widget/video/controls/volume_button_state.h"
#include "ui/widget/video/controls/z_container_button_state.h"
#include "ui/widget/zcontainer/z_container_manager.h"
#include "utils/media/player.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/qt_printers.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Tests each desktop control's state object on its own. Rules that take plain values are checked
// over case tables. The stateful parts are given a silent Player through setPlayer. Where a state
// only listens to the player, the test emits the Player's signals itself, so positions and
// durations are exact without playing media. Where a state commands the player, such as volume or
// pause, the test waits with eventually() until libmpv reports the new property, because those
// calls finish later. kSilent is the configuration every Player here is built with.
const PlayerConfiguration kSilent{QStringLiteral("null"), QStringLiteral("null"), QStringLiteral("error")};

// Awaits the setVolume coroutine, then polls until volume() reads the value back. The ASSERT
// returns only from this helper, so a failure is recorded and the caller carries on.
void setVolumeAndWait(Player &player, double volume) {
    test::await(player.setVolume(volume));
    ASSERT_TRUE(test::eventually([&] { return player.volume() == volume; })) << player.volume();
}

// mount tells whether the bars exist and visible whether they are shown, so hiding passes through
// visible false with mount still true until onFadeEnded. The subtitle inset is 80 while visible
// and 24 otherwise.
TEST(VideoControlsStateTest, BarsShowOnMovementHideOnTheTimerOrExitAndStayWhileSeeking) {
    MaterialDesktopVideoControlsState state;
    EXPECT_FALSE(state.mount());
    EXPECT_FALSE(state.visible());
    EXPECT_EQ(state.subtitleBottomInset(), 24);

    state.onHover();
    EXPECT_TRUE(state.mount());
    EXPECT_TRUE(state.visible());
    EXPECT_TRUE(state.hideTimerActive());
    EXPECT_EQ(state.subtitleBottomInset(), 80);

    state.onHideTimeout();
    EXPECT_FALSE(state.visible());
    EXPECT_TRUE(state.mount()) << "fading out: the bars still exist";
    EXPECT_EQ(state.subtitleBottomInset(), 24);
    state.onFadeEnded();
    EXPECT_FALSE(state.mount());

    // A fade end that arrives after onEnter has shown the bars again does not unmount them.
    state.onEnter();
    state.onFadeEnded();
    EXPECT_TRUE(state.mount()) << "a fade that ends while shown keeps the bars";
    state.onSeekStart();
    EXPECT_FALSE(state.hideTimerActive()) << "a drag keeps the bars however long it lasts";
    EXPECT_TRUE(state.visible());
    state.onSeekEnd();
    EXPECT_TRUE(state.hideTimerActive()) << "three seconds from the release";

    state.onExit();
    EXPECT_FALSE(state.visible());
    EXPECT_FALSE(state.hideTimerActive()) << "leaving fades out at once";
    EXPECT_EQ(state.subtitleBottomInset(), 24);
}

TEST(VideoControlsStateTest, KeysActOnlyWithoutModifiers) {
    using A = ControlsAction;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        ControlsAction expected;
    };
    // Every binding acts with no modifier or with the keypad modifier that keypad arrows carry.
    // Control, Shift, Alt or Meta give none, as do unbound keys such as F and Escape.
    const QList<Case> cases{
        {Qt::Key_MediaPlay, {}, A::play},
        {Qt::Key_MediaPause, {}, A::pause},
        {Qt::Key_MediaTogglePlayPause, {}, A::playOrPause},
        {Qt::Key_MediaNext, {}, A::next},
        {Qt::Key_MediaPrevious, {}, A::previous},
        {Qt::Key_Space, {}, A::playOrPause},
        {Qt::Key_J, {}, A::seekBack10},
        {Qt::Key_I, {}, A::seekForward10},
        {Qt::Key_Left, {}, A::seekBack2},
        {Qt::Key_Right, {}, A::seekForward2},
        {Qt::Key_Up, {}, A::volumeUp},
        {Qt::Key_Down, {}, A::volumeDown},
        {Qt::Key_Right, Qt::KeypadModifier, A::seekForward2},
        {Qt::Key_Right, Qt::ControlModifier, A::none},
        {Qt::Key_Space, Qt::ShiftModifier, A::none},
        {Qt::Key_J, Qt::AltModifier, A::none},
        {Qt::Key_Up, Qt::MetaModifier, A::none},
        {Qt::Key_F, {}, A::none},
        {Qt::Key_Escape, {}, A::none},
    };
    for (const Case &c : cases) {
        // The key is printed in hex, the form Qt's key constants are written in.
        EXPECT_EQ(MaterialDesktopVideoControlsState::shortcutFor(c.key, c.modifiers), c.expected)
            << std::hex << c.key << " " << c.modifiers.toInt();
    }
}

TEST(VideoControlsStateTest, PressesOnTheBottomSixtySixDoNotToggleWhileTheBarsExist) {
    struct Case {
        qreal y;
        bool mount;
        bool toggles;
    };
    // With a 720-tall area the bottom 66 pixels start at y 654, so 653.9 toggles and 654 through
    // 720 do not while the bars are mounted. With no bars mounted, 660 toggles too.
    const QList<Case> cases{{653.9, true, true}, {654, true, false}, {660, true, false},
                            {720, true, false},  {660, false, true}, {0, true, true}};
    for (const Case &c : cases) {
        EXPECT_EQ(MaterialDesktopVideoControlsState::pressToggles(c.y, 720, c.mount), c.toggles)
            << "y " << c.y << " mount " << c.mount;
    }
}

TEST(VideoControlsStateTest, VolumeKeysAndDragsStepByFiveWithinZeroToHundred) {
    EXPECT_EQ(MaterialDesktopVideoControlsState::clampVolume(105), 100);
    EXPECT_EQ(MaterialDesktopVideoControlsState::clampVolume(-2), 0);
    // Clamping keeps fractions, so a volume that is not a multiple of 5 survives.
    EXPECT_EQ(MaterialDesktopVideoControlsState::clampVolume(42.5), 42.5);

    Player player(kSilent);
    MaterialDesktopVideoControlsState state;
    state.setPlayer(&player);
    setVolumeAndWait(player, 98);
    // Keys step by 5 and clamp: 98 up gives 100, not 103, and 3 down gives 0. onKey returns false
    // for Control-Down, so the key is left unhandled.
    EXPECT_TRUE(state.onKey(Qt::Key_Up, Qt::NoModifier));
    EXPECT_TRUE(test::eventually([&] { return player.volume() == 100; })) << player.volume();
    setVolumeAndWait(player, 3);
    state.onKey(Qt::Key_Down, Qt::NoModifier);
    EXPECT_TRUE(test::eventually([&] { return player.volume() == 0; })) << player.volume();
    EXPECT_FALSE(state.onKey(Qt::Key_Down, Qt::ControlModifier));

    setVolumeAndWait(player, 50);
    // A vertical drag steps by exactly 5 in its direction, whatever its length: a positive 0.5
    // takes 50 to 45, and -40 takes 45 back to 50 rather than further.
    state.onVerticalDragUpdate(0.5);
    EXPECT_TRUE(test::eventually([&] { return player.volume() == 45; })) << "down a little: -5";
    state.onVerticalDragUpdate(-40);
    EXPECT_TRUE(test::eventually([&] { return player.volume() == 50; })) << "up a lot: still +5";
    // Nothing for a drag that does not move: the next step's volume is the first to come.
    QSignalSpy volumes(&player, &Player::volumeChanged);
    state.onVerticalDragUpdate(0);
    state.onVerticalDragUpdate(0.5);
    EXPECT_TRUE(test::eventually([&] { return player.volume() == 45; })) << player.volume();
    EXPECT_EQ(volumes.first().first().toDouble(), 45);
}

TEST(VideoControlsStateTest, PressesAboveTheBarsTogglePlayback) {
    Player player(kSilent);
    MaterialDesktopVideoControlsState state;
    state.setPlayer(&player);
    state.onHover();
    // onHover mounted the bars, so y 700 of 720 falls in the bottom 66 and returns false, while y
    // 300 toggles playback.
    EXPECT_FALSE(state.onTapDown(700, 720));
    EXPECT_TRUE(state.onTapDown(300, 720));
    EXPECT_TRUE(test::eventually([&] { return player.getProperty("pause").toBool(); }))
        << "the idle player was playing, the press pauses it";
}

TEST(SeekBarStateTest, PercentsOfPositionAndBuffer) {
    struct Case {
        qint64 part;
        qint64 whole;
        double expected;
    };
    // The result is clamped to 0 to 1, and a whole of 0 gives 0: 500 of 0 is 0, 1500 of 1000 is 1,
    // -5 of 1000 is 0.
    const QList<Case> cases{{0, 1000, 0}, {500, 0, 0}, {250, 1000, 0.25}, {1500, 1000, 1}, {-5, 1000, 0}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(MaterialDesktopSeekBarState::percent(c.part, c.whole), c.expected)
            << c.part << " of " << c.whole;
    }
}

TEST(SeekBarStateTest, ADragFollowsThePointerAndSeeksWhereItIsReleased) {
    Player player(kSilent);
    MaterialDesktopSeekBarState bar;
    bar.setPlayer(&player);
    QSignalSpy started(&bar, &MaterialDesktopSeekBarState::seekStarted);
    QSignalSpy ended(&bar, &MaterialDesktopSeekBarState::seekEnded);
    // The signals are emitted by hand, so 6000 of 60000 gives exactly 0.1.
    emit player.durationChanged(60000);
    emit player.positionChanged(6000);
    EXPECT_DOUBLE_EQ(bar.positionPercent(), 0.1);

    // Width 400: hovering at -20 clamps the slider to 0, and 100 gives 0.25.
    bar.onHover(-20, 400);
    EXPECT_TRUE(bar.hover());
    EXPECT_EQ(bar.slider(), 0);
    bar.onHover(100, 400);
    EXPECT_EQ(bar.slider(), 0.25);
    bar.onPointerDown();
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(bar.click());
    EXPECT_EQ(bar.slider(), 0.25) << "the press itself does not move the slider";
    bar.onPointerMove(500, 400);
    EXPECT_EQ(bar.slider(), 1);
    // While the pointer is down the bar ignores positionChanged, so position stays at the 6000
    // from before the press.
    bar.onPointerMove(300, 400);
    emit player.positionChanged(7000);
    EXPECT_EQ(bar.position(), 6000) << "the player's position does not disturb a drag";
    // The release at 300 of 400 is 0.75, which seeks to 45000 of the 60000 ms duration.
    bar.onPointerUp();
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(bar.click());
    EXPECT_EQ(bar.position(), 45000);
    EXPECT_DOUBLE_EQ(bar.positionPercent(), 0.75);

    // completed puts the position back to 0; the buffer is 30000 of 60000.
    emit player.completed();
    EXPECT_EQ(bar.position(), 0);
    emit player.bufferedPositionChanged(30000);
    EXPECT_DOUBLE_EQ(bar.bufferPercent(), 0.5);
    bar.onExit();
    EXPECT_FALSE(bar.hover());
    EXPECT_EQ(bar.slider(), 0);
}

TEST(PositionIndicatorTest, LabelsFollowTheDurationsLength) {
    constexpr qint64 s = 1000;
    constexpr qint64 h = 3600 * s;
    constexpr qint64 day = 24 * h;
    struct Case {
        qint64 position;
        qint64 duration;
        const char *expected;
    };
    // The duration picks the format and changes it only above a unit: exactly one hour still
    // prints 60:00 and exactly one day 24:00:00, while one second more adds the hours or the
    // three-digit day field. Milliseconds are dropped (59.999 s is 00:59), and a position of -61 s
    // prints as 01:01.
    const QList<Case> cases{
        {5 * s, h + s, "00:00:05 / 01:00:01"},
        {h, h, "60:00 / 60:00"},
        {s, day + s, "000:00:00:01 / 001:00:00:01"},
        {0, 0, "00:00 / 00:00"},
        {59 * s + 999, 10 * 60 * s, "00:59 / 10:00"},
        {-61 * s, 10 * 60 * s, "01:01 / 10:00"},
        {13 * h + 61 * s, 20 * h, "13:01:01 / 20:00:00"},
        {25 * h + 61 * s, 30 * h, "001:01:01:01 / 001:06:00:00"},
        {h, day, "01:00:00 / 24:00:00"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MaterialDesktopPositionIndicatorState::label(c.position, c.duration) + " / " +
                      MaterialDesktopPositionIndicatorState::label(c.duration, c.duration),
                  QString::fromLatin1(c.expected));
    }
    Player player(kSilent);
    MaterialDesktopPositionIndicatorState indicator;
    // The indicator joins the two labels with " / " from durations it gets only through the
    // player's signals.
    indicator.setPlayer(&player);
    emit player.durationChanged(h + s);
    emit player.positionChanged(5 * s);
    EXPECT_EQ(indicator.text(), QStringLiteral("00:00:05 / 01:00:01"));
}

TEST(VolumeButtonStateTest, MuteRemembersTheVolumeAndGivesItBack) {
    Player player(kSilent);
    MaterialDesktopVolumeButtonState button;
    button.setPlayer(&player);
    setVolumeAndWait(player, 40);
    EXPECT_EQ(button.volume(), 40);

    // Muting remembers the current 40 and sets the player to 0, which turns the icon to
    // volume_off.
    test::await(button.toggleMute());
    EXPECT_TRUE(button.mute());
    EXPECT_EQ(button.rememberedVolume(), 40);
    ASSERT_TRUE(test::eventually([&] { return button.volume() == 0; }));
    EXPECT_EQ(button.icon(), QStringLiteral("volume_off"));

    test::await(button.toggleMute());
    EXPECT_FALSE(button.mute());
    EXPECT_TRUE(test::eventually([&] { return button.volume() == 40; })) << "unmuted to what it was";

    // Not muted at volume 0: toggleMute does not mute but sets and remembers 100.
    setVolumeAndWait(player, 0);
    test::await(button.toggleMute());
    EXPECT_FALSE(button.mute()) << "volume 0 without muting goes to full volume";
    EXPECT_EQ(button.rememberedVolume(), 100);
    EXPECT_TRUE(test::eventually([&] { return button.volume() == 100; }));

    test::await(button.toggleMute());
    ASSERT_TRUE(button.mute());
    test::await(button.setSliderValue(30));
    EXPECT_FALSE(button.mute()) << "the slider ends the muting without giving the volume back";
    EXPECT_TRUE(test::eventually([&] { return button.volume() == 30; }));

    // A wheel delta of -120 raises the volume by 5 and 120 lowers it by 5, the same step as the
    // keys.
    button.onWheel(-120);
    EXPECT_TRUE(test::eventually([&] { return button.volume() == 35; })) << "wheel up";
    button.onWheel(120);
    EXPECT_TRUE(test::eventually([&] { return button.volume() == 30; })) << "wheel down";
}

TEST(VolumeButtonStateTest, IconFollowsTheVolume) {
    struct Case {
        double volume;
        const char *icon;
    };
    // Any volume above 0 and below 50 is volume_down, and 50 or more is volume_up.
    const QList<Case> cases{{0, "volume_off"},
                            {0.5, "volume_down"},
                            {49.9, "volume_down"},
                            {50, "volume_up"},
                            {100, "volume_up"}};
    for (const Case &c : cases) {
        EXPECT_EQ(MaterialDesktopVolumeButtonState::iconFor(c.volume), QString::fromLatin1(c.icon))
            << c.volume;
    }
}

TEST(ZContainerButtonTest, TheCurrentItemIs3DOnlyWhenItsExtrasSaySoWithTrue) {
    struct Case {
        Playlist playlist;
        bool expected;
    };
    const Media flat{"a", {{"is3D", false}}};
    const Media deep{"b", {{"is3D", true}}};
    // True only when the index is inside the list and the item's is3D extra is the boolean true:
    // index 2 or -1, an empty list, a missing key, the string "true" and the integer 1 all give
    // false.
    const QList<Case> cases{
        {{{flat, deep}, 1}, true},
        {{{flat, deep}, 0}, false},
        {{{flat, deep}, 2}, false},
        {{{flat, deep}, -1}, false},
        {{{}, 0}, false},
        {{{{"c", {}}}, 0}, false},
        {{{{"d", {{"is3D", "true"}}}}, 0}, false},
        {{{{"e", {{"is3D", 1}}}}, 0}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MaterialDesktopZContainerButtonState::_getCurrentIs3D(c.playlist), c.expected)
            << "index " << c.playlist.index << " of " << c.playlist.medias.size();
    }
}

TEST(ZContainerButtonTest, PictureFollowsTheVideoKindAndTheSwitchAndATapTurnsTheSwitch) {
    using State = MaterialDesktopZContainerButtonState;
    // The first argument is whether the video is 3D and the second whether the switch is on;
    // native 3D pictures are 32x32 and the others 65x31.
    EXPECT_EQ(State::pictureFor(true, true), QStringLiteral("images/ic_video_player_3d_on.svg"));
    EXPECT_EQ(State::pictureFor(true, false), QStringLiteral("images/ic_video_player_3d_off.svg"));
    EXPECT_EQ(State::pictureFor(false, true), QStringLiteral("images/ic_video_player_ai3d_on.svg"));
    EXPECT_EQ(State::pictureFor(false, false), QStringLiteral("images/ic_video_player_ai3d_off.svg"));
    EXPECT_EQ(State::pictureSizeFor(true), QSizeF(32, 32));
    EXPECT_EQ(State::pictureSizeFor(false), QSizeF(65, 31));

    Player player(kSilent);
    State button;
    button.setPlayer(&player);
    // ZContainerManager is one instance for the whole process, so the test starts from enableZ
    // false and its last toggle leaves it false again.
    ZContainerManager::getInstance().setEnableZ(false);
    EXPECT_EQ(button.picture(), QStringLiteral("images/ic_video_player_ai3d_off.svg"));
    QSignalSpy kinds(&button, &State::is3DVideoChanged);
    emit player.playlistChanged({{{"a", {{"is3D", true}}}}, 0});
    EXPECT_TRUE(button.is3DVideo());
    emit player.playlistChanged({{{"a", {{"is3D", true}}}}, 0});
    EXPECT_EQ(kinds.size(), 1) << "only a change of kind redraws";
    // toggle flips the manager's switch, and the picture follows it: a 3D video with the switch on
    // shows the 3d_on picture.
    button.toggle();
    EXPECT_TRUE(ZContainerManager::getInstance().enableZ());
    EXPECT_EQ(button.picture(), QStringLiteral("images/ic_video_player_3d_on.svg"));
    button.toggle();
    EXPECT_FALSE(ZContainerManager::getInstance().enableZ());
}

} // namespace
} // namespace stelo
