#include "support/screenshot.h"

#include <QColor>
#include <QDir>

namespace stelo::test {

QString screensDir() {
    return QStringLiteral(STELO_BINARY_DIR "/screens");
}

bool saveScreenshot(const QImage &picture, const QString &name) {
    return QDir().mkpath(screensDir()) &&
           picture.save(screensDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

int lightPixels(const QImage &picture, const QRectF &area, int level) {
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels = QRect(qRound(area.x() * ratio), qRound(area.y() * ratio),
                               qRound(area.width() * ratio), qRound(area.height() * ratio))
                             .intersected(picture.rect());
    int light = 0;
    for (int row = pixels.top(); row <= pixels.bottom(); ++row) {
        for (int column = pixels.left(); column <= pixels.right(); ++column) {
            const QColor color = picture.pixelColor(column, row);
            light += color.red() > level && color.green() > level && color.blue() > level ? 1 : 0;
        }
    }
    return light;
}

} // namespace stelo::test
