#pragma once

// The volume button's state: the mute button remembers the volume it muted and gives it back, the
// slider and the wheel set the volume, and the icon follows the volume.

#include "ui/widget/video/controls/player_bound_state.h"

#include <QtQml/qqmlregistration.h>

#include <QCoroQmlTask>
#include <QCoroTask>

namespace stelo {

class MaterialDesktopVolumeButtonState : public PlayerBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool mute READ mute NOTIFY muteChanged)
    Q_PROPERTY(bool hover READ hover WRITE setHover NOTIFY hoverChanged)
    // "volume_off", "volume_down" or "volume_up".
    Q_PROPERTY(QString icon READ icon NOTIFY volumeChanged)

public:
    static constexpr double kWheelStep = 5;

    explicit MaterialDesktopVolumeButtonState(QObject *parent = nullptr);
    double volume() const { return m_volume; }
    bool mute() const { return m_mute; }
    bool hover() const { return m_hover; }
    void setHover(bool hover);
    QString icon() const { return iconFor(m_volume); }
    double rememberedVolume() const { return m_remembered; }

    Q_INVOKABLE QCoro::QmlTask pressMute();
    Q_INVOKABLE QCoro::QmlTask changeSlider(double value);
    // One wheel event: negative dy is the wheel turned up.
    Q_INVOKABLE void onWheel(qreal dy);

    QCoro::Task<> toggleMute();
    QCoro::Task<> setSliderValue(double value);
    static QString iconFor(double volume);

signals:
    void volumeChanged();
    void muteChanged();
    void hoverChanged();

protected:
    void bind(Player &player) override;

private:
    QCoro::Task<> setPlayerVolume(double volume);
    void setMute(bool mute);

    double m_volume = 0;
    bool m_mute = false;
    bool m_hover = false;
    double m_remembered = 0;
};

} // namespace stelo
