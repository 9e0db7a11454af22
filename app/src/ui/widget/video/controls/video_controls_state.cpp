/*
 * Keeps the state of the desktop video controls and turns input into player actions. Pointer entry
 * and hover mount and show the bars, raise the subtitles and restart the single-shot hide timer. A
 * timeout or a pointer exit hides the bars and lowers the subtitles, but the bars stay mounted
 * until QML reports through onFadeEnded that the fade is over. A seek-bar drag stops the timer,
 * and the release restarts it. Keys, taps and vertical drags all end in perform, which does
 * nothing without a player and runs the player's asynchronous calls detached.
 */
#include "ui/widget/video/controls/video_controls_state.h"

#include "ui/widget/video/controls/video_controls_theme.h"
#include "utils/async/run_detached.h"

#include <algorithm>

namespace stelo {
namespace {

// The tag runDetached receives with each player call.
const QString kVideoControlsStateTag = QStringLiteral("MaterialDesktopVideoControls");
using Theme = MaterialDesktopVideoControlsThemeData;

} // namespace

MaterialDesktopVideoControlsState::MaterialDesktopVideoControlsState(QObject *parent)
    : PlayerBoundState(parent)
    , m_subtitleBottomInset(Theme::kSubtitleBottomInset) {
    m_hideTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the bars stay the full delay.
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    m_hideTimer.setInterval(Theme::kHideDelayMs);
    // The single-shot timer is already inactive here, and this is announced before the bars hide.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        emit hideTimerActiveChanged();
        onHideTimeout();
    });
}

void MaterialDesktopVideoControlsState::bind(Player &player) {
    // Buffering is copied now and kept in step with the player; the emit below announces the first
    // value.
    m_buffering = player.buffering();
    subscribe(connect(&player, &Player::bufferingChanged, this, [this](bool buffering) {
        m_buffering = buffering;
        emit bufferingChanged();
    }));
    emit bufferingChanged();
}

qreal MaterialDesktopVideoControlsState::subtitleVerticalShiftOffset() const {
    // The raise equals the bottom bar's height, so raised subtitles clear the bar.
    return Theme::kBarHeight;
}

void MaterialDesktopVideoControlsState::onEnter() {
    show();
}

void MaterialDesktopVideoControlsState::onHover() {
    show();
}

// Mount comes before visible, so the bars are in the tree before they fade in; every movement
// restarts the full delay.
void MaterialDesktopVideoControlsState::show() {
    setMount(true);
    setVisible(true);
    shiftSubtitle(true);
    restartHideTimer();
}

void MaterialDesktopVideoControlsState::onExit() {
    // Hides without unmounting; the bars leave the tree only in onFadeEnded.
    setVisible(false);
    shiftSubtitle(false);
    cancelHideTimer();
}

void MaterialDesktopVideoControlsState::onSeekStart() {
    cancelHideTimer();
}

void MaterialDesktopVideoControlsState::onSeekEnd() {
    restartHideTimer();
}

void MaterialDesktopVideoControlsState::onHideTimeout() {
    setVisible(false);
    shiftSubtitle(false);
}

void MaterialDesktopVideoControlsState::onFadeEnded() {
    // A fade can end after the bars were shown again, and this check keeps them mounted in that
    // case.
    if (!m_visible) {
        setMount(false);
    }
}

bool MaterialDesktopVideoControlsState::pressToggles(qreal y, qreal height, bool mount) {
    // Only while mounted do presses at or below height − kBarHeight − kPressGuard belong to the
    // bar and not toggle; when unmounted, every press toggles.
    return !(mount && y >= height - Theme::kBarHeight - kPressGuard);
}

bool MaterialDesktopVideoControlsState::onTapDown(qreal y, qreal height) {
    if (!pressToggles(y, height, m_mount)) {
        return false;
    }
    perform(ControlsAction::playOrPause);
    return true;
}

double MaterialDesktopVideoControlsState::clampVolume(double volume) {
    return std::clamp(volume, 0.0, 100.0);
}

void MaterialDesktopVideoControlsState::onVerticalDragUpdate(qreal dy) {
    // Each update is one volume step whatever its size; dragging up (dy < 0) raises the volume,
    // and 0 does nothing.
    if (dy > 0) {
        perform(ControlsAction::volumeDown);
    } else if (dy < 0) {
        perform(ControlsAction::volumeUp);
    }
}

ControlsAction MaterialDesktopVideoControlsState::shortcutFor(int key, Qt::KeyboardModifiers modifiers) {
    // Only Ctrl, Shift, Alt and Meta block a shortcut; the keypad flag is masked off, so keypad
    // arrows still seek.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::NoModifier) {
        return ControlsAction::none;
    }
    switch (key) {
    case Qt::Key_MediaPlay:
        return ControlsAction::play;
    case Qt::Key_MediaPause:
        return ControlsAction::pause;
    case Qt::Key_MediaTogglePlayPause:
    // Space toggles playback, just as the media play/pause key does.
    case Qt::Key_Space:
        return ControlsAction::playOrPause;
    case Qt::Key_MediaNext:
        return ControlsAction::next;
    case Qt::Key_MediaPrevious:
        return ControlsAction::previous;
    case Qt::Key_J:
        return ControlsAction::seekBack10;
    case Qt::Key_I:
        return ControlsAction::seekForward10;
    case Qt::Key_Left:
        return ControlsAction::seekBack2;
    case Qt::Key_Right:
        return ControlsAction::seekForward2;
    case Qt::Key_Up:
        return ControlsAction::volumeUp;
    case Qt::Key_Down:
        return ControlsAction::volumeDown;
    default:
        return ControlsAction::none;
    }
}

bool MaterialDesktopVideoControlsState::onKey(int key, int modifiers) {
    const ControlsAction action = shortcutFor(key, Qt::KeyboardModifiers(modifiers));
    // none also reaches perform, which ignores it; the return value tells QML whether the key was
    // used.
    perform(action);
    return action != ControlsAction::none;
}

void MaterialDesktopVideoControlsState::perform(ControlsAction action) {
    Player *player = this->player();
    if (player == nullptr || action == ControlsAction::none) {
        return;
    }
    // Read once, so seeks are relative to it: at 5 000 ms, seekBack10 passes −5 000 unchanged to
    // seek.
    const qint64 position = player->position();
    switch (action) {
    case ControlsAction::play:
        runDetached(player->play(), kVideoControlsStateTag);
        break;
    case ControlsAction::pause:
        runDetached(player->pause(), kVideoControlsStateTag);
        break;
    case ControlsAction::playOrPause:
        runDetached(player->playOrPause(), kVideoControlsStateTag);
        break;
    case ControlsAction::next:
        runDetached(player->next(), kVideoControlsStateTag);
        break;
    case ControlsAction::previous:
        runDetached(player->previous(), kVideoControlsStateTag);
        break;
    case ControlsAction::seekBack10:
        runDetached(player->seek(position - kSeekLongMs), kVideoControlsStateTag);
        break;
    case ControlsAction::seekForward10:
        runDetached(player->seek(position + kSeekLongMs), kVideoControlsStateTag);
        break;
    case ControlsAction::seekBack2:
        runDetached(player->seek(position - kSeekShortMs), kVideoControlsStateTag);
        break;
    case ControlsAction::seekForward2:
        runDetached(player->seek(position + kSeekShortMs), kVideoControlsStateTag);
        break;
    case ControlsAction::volumeUp:
        // Steps of 5 are clamped to 0..100, so 98 + 5 sets 100.
        setVolume(player->volume() + kVolumeStep);
        break;
    case ControlsAction::volumeDown:
        setVolume(player->volume() - kVolumeStep);
        break;
    case ControlsAction::none:
        break;
    }
}

void MaterialDesktopVideoControlsState::setVolume(double volume) {
    // Only perform calls this, after its null check, so player() is non-null here.
    runDetached(player()->setVolume(clampVolume(volume)), kVideoControlsStateTag);
}

void MaterialDesktopVideoControlsState::setVisible(bool visible) {
    // Emits only on a real change, so repeated hovers don't notify again.
    if (visible != m_visible) {
        m_visible = visible;
        emit visibleChanged();
    }
}

void MaterialDesktopVideoControlsState::setMount(bool mount) {
    if (mount != m_mount) {
        m_mount = mount;
        emit mountChanged();
    }
}

void MaterialDesktopVideoControlsState::restartHideTimer() {
    m_hideTimer.start();
    // Emitted on every start, including a restart of a timer that is already running.
    emit hideTimerActiveChanged();
}

void MaterialDesktopVideoControlsState::cancelHideTimer() {
    m_hideTimer.stop();
    emit hideTimerActiveChanged();
}

void MaterialDesktopVideoControlsState::shiftSubtitle(bool raised) {
    // The lowered inset is the theme's; the raised one adds the bar height. The comparison below
    // keeps unchanged values from being announced.
    const qreal inset = Theme::kSubtitleBottomInset + (raised ? subtitleVerticalShiftOffset() : 0);
    if (inset != m_subtitleBottomInset) {
        m_subtitleBottomInset = inset;
        emit subtitleBottomInsetChanged();
    }
}

} // namespace stelo
