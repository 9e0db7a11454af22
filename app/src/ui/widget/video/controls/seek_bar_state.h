#pragma once

// The seek bar's state: the played, buffered and hovered parts of the track, and a drag that
// seeks where it is released. The played part follows the pointer while the bar is pressed and is
// not moved by the player's position notifications meanwhile.

#include "ui/widget/video/controls/player_bound_state.h"

#include <QtQml/qqmlregistration.h>

namespace stelo {

class MaterialDesktopSeekBarState : public PlayerBoundState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hover READ hover NOTIFY changed)
    Q_PROPERTY(bool click READ click NOTIFY changed)
    Q_PROPERTY(double slider READ slider NOTIFY changed)
    // Milliseconds.
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(qint64 duration READ duration NOTIFY changed)
    Q_PROPERTY(qint64 buffer READ buffer NOTIFY changed)
    Q_PROPERTY(double positionPercent READ positionPercent NOTIFY changed)
    Q_PROPERTY(double bufferPercent READ bufferPercent NOTIFY changed)

public:
    explicit MaterialDesktopSeekBarState(QObject *parent = nullptr);
    bool hover() const { return m_hover; }
    bool click() const { return m_click; }
    double slider() const { return m_slider; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    qint64 buffer() const { return m_buffer; }
    double positionPercent() const { return percent(m_position, m_duration); }
    double bufferPercent() const { return percent(m_buffer, m_duration); }

    // The pointer at x in a bar of that width.
    Q_INVOKABLE void onEnter(qreal x, qreal width);
    Q_INVOKABLE void onHover(qreal x, qreal width);
    Q_INVOKABLE void onPointerMove(qreal x, qreal width);
    Q_INVOKABLE void onExit();
    Q_INVOKABLE void onPointerDown();
    Q_INVOKABLE void onPointerUp();

    // part of whole, 0 when either is 0, within 0..1.
    static double percent(qint64 part, qint64 whole);

signals:
    void changed();
    void seekStarted();
    void seekEnded();

protected:
    void bind(Player &player) override;

private:
    void track(qreal x, qreal width);

    bool m_hover = false;
    bool m_click = false;
    double m_slider = 0;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    qint64 m_buffer = 0;
};

} // namespace stelo
