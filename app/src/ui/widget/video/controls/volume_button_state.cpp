#include "ui/widget/video/controls/volume_button_state.h"

#include "ui/widget/video/controls/video_controls_state.h"
#include "utils/async/run_detached.h"

namespace stelo {

MaterialDesktopVolumeButtonState::MaterialDesktopVolumeButtonState(QObject *parent)
    : PlayerBoundState(parent) {}

void MaterialDesktopVolumeButtonState::bind(Player &player) {
    m_volume = player.volume();
    subscribe(connect(&player, &Player::volumeChanged, this, [this](double volume) {
        m_volume = volume;
        emit volumeChanged();
    }));
    emit volumeChanged();
}

void MaterialDesktopVolumeButtonState::setHover(bool hover) {
    if (hover != m_hover) {
        m_hover = hover;
        emit hoverChanged();
    }
}

void MaterialDesktopVolumeButtonState::setMute(bool mute) {
    if (mute != m_mute) {
        m_mute = mute;
        emit muteChanged();
    }
}

QString MaterialDesktopVolumeButtonState::iconFor(double volume) {
    if (volume == 0) {
        return QStringLiteral("volume_off");
    }
    return volume < 50 ? QStringLiteral("volume_down") : QStringLiteral("volume_up");
}

QCoro::Task<> MaterialDesktopVolumeButtonState::setPlayerVolume(double volume) {
    QPointer<Player> target = player();
    if (target != nullptr) {
        co_await target->setVolume(volume);
    }
}

QCoro::Task<> MaterialDesktopVolumeButtonState::toggleMute() {
    QPointer<MaterialDesktopVolumeButtonState> self(this);
    if (m_mute) {
        const double remembered = m_remembered;
        co_await setPlayerVolume(remembered);
        if (self) {
            setMute(false);
        }
    } else if (m_volume != 0) {
        m_remembered = m_volume;
        co_await setPlayerVolume(0);
        if (self) {
            setMute(true);
        }
    } else {
        m_remembered = 100;
        co_await setPlayerVolume(100);
        if (self) {
            setMute(false);
        }
    }
}

QCoro::Task<> MaterialDesktopVolumeButtonState::setSliderValue(double value) {
    QPointer<MaterialDesktopVolumeButtonState> self(this);
    co_await setPlayerVolume(value);
    if (self) {
        setMute(false);
    }
}

QCoro::QmlTask MaterialDesktopVolumeButtonState::pressMute() {
    return toggleMute();
}

QCoro::QmlTask MaterialDesktopVolumeButtonState::changeSlider(double value) {
    return setSliderValue(value);
}

void MaterialDesktopVolumeButtonState::onWheel(qreal dy) {
    if (dy == 0) {
        return;
    }
    const double target = m_volume + (dy < 0 ? kWheelStep : -kWheelStep);
    runDetached(setPlayerVolume(MaterialDesktopVideoControlsState::clampVolume(target)),
                QStringLiteral("MaterialDesktopVolumeButton"));
}

} // namespace stelo
