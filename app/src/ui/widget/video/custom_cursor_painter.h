#pragma once

// The pointer the application draws itself: an arrow at a position, white with a black outline.
// Drawn inside a z-root it is the pointer both eyes see.

#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class CustomCursorPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF position READ position WRITE setPosition NOTIFY positionChanged)

public:
    explicit CustomCursorPainter(QQuickItem *parent = nullptr);

    QPointF position() const { return m_position; }
    void setPosition(const QPointF &position);
    // Where the pointer now is, from the page's hover and move handlers.
    Q_INVOKABLE void updateCursorPosition(const QPointF &position);

    void paint(QPainter *painter) override;

signals:
    void positionChanged();

private:
    QPointF m_position;
};

} // namespace stelo
