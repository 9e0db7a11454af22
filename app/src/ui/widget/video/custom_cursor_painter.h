#pragma once

// The pointer the application draws itself: an arrow at a position, white with a black outline.
// Drawn inside a z-root it is the pointer both eyes see. The item is only as large as the arrow
// and moves with it: a pointer move repaints nothing, the scene graph only shifts the picture.

#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class CustomCursorPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QPointF pointerPosition READ pointerPosition WRITE setPointerPosition NOTIFY pointerPositionChanged)

public:
    explicit CustomCursorPainter(QQuickItem *parent = nullptr);

    QPointF pointerPosition() const { return m_position; }
    void setPointerPosition(const QPointF &position);
    // Where the pointer now is, from the page's hover and move handlers.
    Q_INVOKABLE void updateCursorPosition(const QPointF &position);

    void paint(QPainter *painter) override;

    // The arrow's extent from the pointer's tip, with room for the outline's half width and its
    // anti-aliased edge on every side.
    static constexpr qreal kMargin = 1.5;
    static constexpr qreal kArrowWidth = 11;
    static constexpr qreal kArrowHeight = 17;

signals:
    void pointerPositionChanged();

private:
    QPointF m_position;
};

} // namespace stelo
