/*
 * Builds the "position / duration" label of the video controls. bind copies the player's position
 * and duration and keeps both current from its notifications, emitting textChanged after each
 * change. text formats both halves with label, with the duration as reference, so the two halves
 * share one format.
 */
#include "ui/widget/video/controls/position_indicator_state.h"

#include <QStringList>

#include <cstdlib>

namespace stelo {
namespace {

constexpr qint64 kSecondMs = 1000;
constexpr qint64 kMinuteMs = 60 * kSecondMs;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

// Left-pads with zeros; a longer value stays whole, so 100 with width 2 gives "100".
QString padded(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

MaterialDesktopPositionIndicatorState::MaterialDesktopPositionIndicatorState(QObject *parent)
    : PlayerBoundState(parent) {}

void MaterialDesktopPositionIndicatorState::bind(Player &player) {
    m_position = player.position();
    m_duration = player.duration();
    subscribe(connect(&player, &Player::positionChanged, this, [this](qint64 position) {
        m_position = position;
        emit textChanged();
    }));
    subscribe(connect(&player, &Player::durationChanged, this, [this](qint64 duration) {
        m_duration = duration;
        emit textChanged();
    }));
    emit textChanged();
}

QString MaterialDesktopPositionIndicatorState::text() const {
    return label(m_position, m_duration) + QStringLiteral(" / ") + label(m_duration, m_duration);
}

QString MaterialDesktopPositionIndicatorState::label(qint64 durationMs, qint64 referenceMs) {
    // The sign is dropped, so −5 000 ms shows as "00:05".
    const qint64 d = std::llabs(durationMs);
    const qint64 reference = std::llabs(referenceMs);
    const qint64 seconds = d / kSecondMs % 60;
    // Up to an hour the label is minutes and seconds: 61 500 ms gives "01:01", and exactly one
    // hour gives "60:00".
    if (reference <= kHourMs) {
        return padded(d / kMinuteMs, 2) + QLatin1Char(':') + padded(seconds, 2);
    }
    const QString minutesAndSeconds = padded(d / kMinuteMs % 60, 2) + QLatin1Char(':') + padded(seconds, 2);
    // Up to a day, within a two-hour reference, 3 723 000 ms gives "01:02:03".
    if (reference <= kDayMs) {
        return padded(d / kHourMs, 2) + QLatin1Char(':') + minutesAndSeconds;
    }
    // Beyond a day the days take three digits: 90 000 000 ms gives "001:01:00:00".
    return padded(d / kDayMs, 3) + QLatin1Char(':') + padded(d / kHourMs % 24, 2) + QLatin1Char(':') +
           minutesAndSeconds;
}

} // namespace stelo
