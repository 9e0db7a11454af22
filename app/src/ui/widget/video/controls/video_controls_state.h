#pragma once

// The state of the player's desktop controls: the bars appear on pointer movement and fade out
// three seconds after the last one (at once when the pointer leaves), stay while the seek bar is
// dragged, and the keys, presses and vertical drags drive the player.

#include "ui/widget/video/controls/player_bound_state.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace stelo {

enum class ControlsAction {
    none,
    play,
    pause,
    playOrPause,
    next,
    previous,
    seekBack10,
    seekForward10,
    seekBack2,
    seekForward2,
    volumeUp,
    volumeDown,
};

class MaterialDesktopVideoControlsState : public PlayerBoundState {
    Q_OBJECT
    QML_ELEMENT
    // The bars exist in the tree.
    Q_PROPERTY(bool mount READ mount NOTIFY mountChanged)
    // The bars are shown rather than fading out or hidden.
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(qreal subtitleVerticalShiftOffset READ subtitleVerticalShiftOffset CONSTANT)
    // The bottom inset of the subtitles: raised above the bottom bar while the controls show.
    Q_PROPERTY(qreal subtitleBottomInset READ subtitleBottomInset NOTIFY subtitleBottomInsetChanged)
    Q_PROPERTY(bool hideTimerActive READ hideTimerActive NOTIFY hideTimerActiveChanged)
    // How long the bars stay after the last movement, in milliseconds.
    Q_PROPERTY(int hideDelay READ hideDelay CONSTANT)

public:
    static constexpr int kSeekShortMs = 2000;
    static constexpr int kSeekLongMs = 10000;
    static constexpr double kVolumeStep = 5;
    // Presses this far above the bottom bar still belong to it.
    static constexpr qreal kPressGuard = 10;

    explicit MaterialDesktopVideoControlsState(QObject *parent = nullptr);
    bool mount() const { return m_mount; }
    bool visible() const { return m_visible; }
    bool buffering() const { return m_buffering; }
    qreal subtitleVerticalShiftOffset() const;
    qreal subtitleBottomInset() const { return m_subtitleBottomInset; }
    bool hideTimerActive() const { return m_hideTimer.isActive(); }
    int hideDelay() const { return m_hideTimer.interval(); }

    Q_INVOKABLE void onEnter();
    Q_INVOKABLE void onHover();
    Q_INVOKABLE void onExit();
    Q_INVOKABLE void onSeekStart();
    Q_INVOKABLE void onSeekEnd();
    // The bars' fade has ended.
    Q_INVOKABLE void onFadeEnded();
    // A primary press at y in controls of that height; true when it toggled playback.
    Q_INVOKABLE bool onTapDown(qreal y, qreal height);
    // One update of a vertical drag, dy > 0 moving down.
    Q_INVOKABLE void onVerticalDragUpdate(qreal dy);
    // True when the key is one of the controls' shortcuts.
    Q_INVOKABLE bool onKey(int key, int modifiers);
    // The bar buttons' operations.
    Q_INVOKABLE void playOrPause() { perform(ControlsAction::playOrPause); }
    Q_INVOKABLE void next() { perform(ControlsAction::next); }
    Q_INVOKABLE void previous() { perform(ControlsAction::previous); }
    // What the hide timer does when it fires.
    void onHideTimeout();

    static ControlsAction shortcutFor(int key, Qt::KeyboardModifiers modifiers);
    static bool pressToggles(qreal y, qreal height, bool mount);
    static double clampVolume(double volume);

signals:
    void mountChanged();
    void visibleChanged();
    void bufferingChanged();
    void subtitleBottomInsetChanged();
    void hideTimerActiveChanged();

protected:
    void bind(Player &player) override;

private:
    void show();
    void setVisible(bool visible);
    void setMount(bool mount);
    void restartHideTimer();
    void cancelHideTimer();
    void shiftSubtitle(bool raised);
    void perform(ControlsAction action);
    void setVolume(double volume);

    bool m_mount = false;
    bool m_visible = false;
    bool m_buffering = false;
    qreal m_subtitleBottomInset;
    QTimer m_hideTimer;
};

} // namespace stelo
