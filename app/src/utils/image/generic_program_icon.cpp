/*
 * Paints a window on a transparent square image: a dark grey frame, a white inside, a five-pixel
 * blue title strip and a small white square at its right end.
 */
#include "utils/image/generic_program_icon.h"

#include <QPainter>

namespace stelo {

QImage genericProgramIcon() {
    constexpr int size = kGenericProgramIconSize;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // At size 32 this spans x 2 to 29 and y 4 to 27.
    const QRect frame(2, 4, size - 4, size - 8);
    painter.fillRect(frame, QColor(0x4A, 0x4A, 0x4A));
    painter.fillRect(frame.adjusted(1, 1, -1, -1), QColor(0xFF, 0xFF, 0xFF));
    painter.fillRect(QRect(frame.left() + 1, frame.top() + 1, frame.width() - 2, 5),
                     QColor(0x1A, 0x7A, 0xFF));
    painter.fillRect(QRect(frame.right() - 5, frame.top() + 2, 3, 3), QColor(0xFF, 0xFF, 0xFF));
    painter.end();
    return image;
}

} // namespace stelo
