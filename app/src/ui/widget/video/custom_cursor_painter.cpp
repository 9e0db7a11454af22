#include "ui/widget/video/custom_cursor_painter.h"

#include "utils/log/fe_log.h"

#include <QPainter>
#include <QPainterPath>

namespace stelo {

CustomCursorPainter::CustomCursorPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setSize(QSizeF(kArrowWidth + 2 * kMargin, kArrowHeight + 2 * kMargin));
    setPointerPosition(m_position);
}

void CustomCursorPainter::setPointerPosition(const QPointF &position) {
    QQuickItem::setPosition(position - QPointF(kMargin, kMargin));
    if (position == m_position) {
        return;
    }
    m_position = position;
    emit pointerPositionChanged();
}

void CustomCursorPainter::updateCursorPosition(const QPointF &position) {
    log.d(QStringLiteral("_CustomCursorPageState"),
          QStringLiteral("Offset(%1, %2)").arg(position.x(), 0, 'f', 1).arg(position.y(), 0, 'f', 1));
    setPointerPosition(position);
}

void CustomCursorPainter::paint(QPainter *painter) {
    const double x = kMargin;
    const double y = kMargin;
    QPainterPath arrow(QPointF(x, y));
    arrow.lineTo(x, y + 17);
    arrow.lineTo(x + 3.2, y + 13);
    arrow.lineTo(x + 5.5, y + 17);
    arrow.lineTo(x + 8, y + 16);
    arrow.lineTo(x + 6.3, y + 12);
    arrow.lineTo(x + 11, y + 12);
    arrow.closeSubpath();
    painter->fillPath(arrow, Qt::white);
    QPen outline(Qt::black, 1.0);
    outline.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(arrow, outline);
}

} // namespace stelo
