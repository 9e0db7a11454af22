#pragma once

// The one theme of the player's desktop controls. Sizes are logical pixels of the window, not
// design units: the controls keep their size whatever the window's scale.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class MaterialDesktopVideoControlsThemeData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int controlsHoverDuration READ controlsHoverDuration CONSTANT)
    Q_PROPERTY(int controlsTransitionDuration READ controlsTransitionDuration CONSTANT)
    Q_PROPERTY(qreal barHeight READ barHeight CONSTANT)
    Q_PROPERTY(qreal barMargin READ barMargin CONSTANT)
    Q_PROPERTY(qreal buttonBarButtonSize READ buttonBarButtonSize CONSTANT)
    Q_PROPERTY(qreal volumeIconSize READ volumeIconSize CONSTANT)
    Q_PROPERTY(QColor buttonBarButtonColor READ buttonBarButtonColor CONSTANT)
    Q_PROPERTY(qreal seekBarMargin READ seekBarMargin CONSTANT)
    Q_PROPERTY(qreal seekBarHeight READ seekBarHeight CONSTANT)
    Q_PROPERTY(qreal seekBarHoverHeight READ seekBarHoverHeight CONSTANT)
    Q_PROPERTY(qreal seekBarContainerHeight READ seekBarContainerHeight CONSTANT)
    Q_PROPERTY(int seekBarTransitionDuration READ seekBarTransitionDuration CONSTANT)
    Q_PROPERTY(QColor seekBarColor READ seekBarColor CONSTANT)
    Q_PROPERTY(QColor seekBarPositionColor READ seekBarPositionColor CONSTANT)
    Q_PROPERTY(QColor volumeBarColor READ volumeBarColor CONSTANT)
    Q_PROPERTY(QColor volumeBarActiveColor READ volumeBarActiveColor CONSTANT)
    Q_PROPERTY(qreal volumeBarThumbSize READ volumeBarThumbSize CONSTANT)
    Q_PROPERTY(qreal volumeBarTrackHeight READ volumeBarTrackHeight CONSTANT)
    Q_PROPERTY(int volumeBarTransitionDuration READ volumeBarTransitionDuration CONSTANT)
    Q_PROPERTY(QColor shadingColor READ shadingColor CONSTANT)
    Q_PROPERTY(qreal subtitleSideInset READ subtitleSideInset CONSTANT)
    Q_PROPERTY(qreal subtitleBottomInset READ subtitleBottomInset CONSTANT)

public:
    static constexpr int kHideDelayMs = 3000;
    static constexpr int kTransitionMs = 150;
    static constexpr qreal kBarHeight = 56;
    static constexpr qreal kBarMargin = 16;
    static constexpr qreal kButtonSize = 28;
    static constexpr qreal kSubtitleSideInset = 16;
    static constexpr qreal kSubtitleBottomInset = 24;
    static constexpr QRgb kTrackColor = 0x3DFFFFFF;
    static constexpr QRgb kPlayedColor = 0xFF00FFFF;

    explicit MaterialDesktopVideoControlsThemeData(QObject *parent = nullptr);

    int controlsHoverDuration() const { return kHideDelayMs; }
    int controlsTransitionDuration() const { return kTransitionMs; }
    qreal barHeight() const { return kBarHeight; }
    qreal barMargin() const { return kBarMargin; }
    qreal buttonBarButtonSize() const { return kButtonSize; }
    qreal volumeIconSize() const { return 0.8 * kButtonSize; }
    QColor buttonBarButtonColor() const { return Qt::white; }
    qreal seekBarMargin() const { return kBarMargin; }
    qreal seekBarHeight() const { return 3.2; }
    qreal seekBarHoverHeight() const { return 5.6; }
    qreal seekBarContainerHeight() const { return 36; }
    int seekBarTransitionDuration() const { return kTransitionMs; }
    QColor seekBarColor() const { return QColor::fromRgba(kTrackColor); }
    QColor seekBarPositionColor() const { return QColor::fromRgba(kPlayedColor); }
    QColor volumeBarColor() const { return QColor::fromRgba(kTrackColor); }
    QColor volumeBarActiveColor() const { return QColor::fromRgba(kPlayedColor); }
    qreal volumeBarThumbSize() const { return 12; }
    qreal volumeBarTrackHeight() const { return 1.2; }
    int volumeBarTransitionDuration() const { return kTransitionMs; }
    QColor shadingColor() const { return QColor::fromRgba(0x61000000); }
    qreal subtitleSideInset() const { return kSubtitleSideInset; }
    qreal subtitleBottomInset() const { return kSubtitleBottomInset; }
};

} // namespace stelo
