/*
 * Drives the seek bar from pointer events and from the player. bind copies position, duration and
 * buffered position and then follows the player's notifications. The pointer handlers set the
 * slider to the pointer's fraction of the bar. A press sets click, and the release seeks to that
 * fraction of the duration and shows the target at once. Every change is announced through the
 * single changed signal.
 */
#include "ui/widget/video/controls/seek_bar_state.h"

#include "utils/async/run_detached.h"

#include <algorithm>
#include <cmath>

namespace stelo {

MaterialDesktopSeekBarState::MaterialDesktopSeekBarState(QObject *parent)
    : PlayerBoundState(parent) {}

void MaterialDesktopSeekBarState::bind(Player &player) {
    m_position = player.position();
    m_duration = player.duration();
    m_buffer = player.bufferedPosition();
    // A playing change alters no field here, but it is still forwarded as changed.
    subscribe(connect(&player, &Player::playingChanged, this, &MaterialDesktopSeekBarState::changed));
    // On completion the played part returns to the start.
    subscribe(connect(&player, &Player::completed, this, [this] {
        m_position = 0;
        emit changed();
    }));
    subscribe(connect(&player, &Player::positionChanged, this, [this](qint64 position) {
        if (!m_click) {
            m_position = position;
            emit changed();
        }
    }));
    subscribe(connect(&player, &Player::durationChanged, this, [this](qint64 duration) {
        m_duration = duration;
        emit changed();
    }));
    subscribe(connect(&player, &Player::bufferedPositionChanged, this, [this](qint64 buffer) {
        m_buffer = buffer;
        emit changed();
    }));
    emit changed();
}

double MaterialDesktopSeekBarState::percent(qint64 part, qint64 whole) {
    // Guards against division by zero; a part of 0 gives 0 as well.
    if (part == 0 || whole == 0) {
        return 0;
    }
    return std::clamp(static_cast<double>(part) / static_cast<double>(whole), 0.0, 1.0);
}

void MaterialDesktopSeekBarState::track(qreal x, qreal width) {
    // A width of zero or less gives 0 instead of dividing; an x past either end is clamped, so 250
    // on a bar 200 wide gives 1.
    m_slider = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    m_hover = true;
    emit changed();
}

void MaterialDesktopSeekBarState::onEnter(qreal x, qreal width) {
    track(x, width);
}

void MaterialDesktopSeekBarState::onHover(qreal x, qreal width) {
    track(x, width);
}

void MaterialDesktopSeekBarState::onPointerMove(qreal x, qreal width) {
    track(x, width);
}

void MaterialDesktopSeekBarState::onExit() {
    m_hover = false;
    m_slider = 0;
    emit changed();
}

void MaterialDesktopSeekBarState::onPointerDown() {
    emit seekStarted();
    m_click = true;
    emit changed();
}

void MaterialDesktopSeekBarState::onPointerUp() {
    emit seekEnded();
    m_click = false;
    // The target is the last slider fraction of the duration: 0.25 of a 240 000 ms video seeks to
    // 60 000 ms.
    const auto target = static_cast<qint64>(std::llround(static_cast<double>(m_duration) * m_slider));
    if (player() != nullptr) {
        // The seek runs detached; without a player the bar still moves to the target.
        runDetached(player()->seek(target), QStringLiteral("MaterialDesktopSeekBar"));
    }
    // Set at once, so the bar shows the target before the player's next position notification.
    m_position = target;
    emit changed();
}

} // namespace stelo
