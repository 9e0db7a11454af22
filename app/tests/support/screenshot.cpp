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

namespace {

// The picture's pixels under an area given in its logical pixels.
QRect pixelsOf(const QImage &picture, const QRectF &area) {
    const qreal ratio = picture.devicePixelRatio();
    return QRect(qRound(area.x() * ratio), qRound(area.y() * ratio), qRound(area.width() * ratio),
                 qRound(area.height() * ratio))
        .intersected(picture.rect());
}

template <typename Counts> int countPixels(const QImage &picture, const QRectF &area, Counts counts) {
    const QRect pixels = pixelsOf(picture, area);
    int count = 0;
    for (int row = pixels.top(); row <= pixels.bottom(); ++row) {
        for (int column = pixels.left(); column <= pixels.right(); ++column) {
            count += counts(picture.pixelColor(column, row)) ? 1 : 0;
        }
    }
    return count;
}

int distance(const QColor &a, const QColor &b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

} // namespace

int lightPixels(const QImage &picture, const QRectF &area, int level) {
    return countPixels(picture, area, [level](const QColor &color) {
        return color.red() > level && color.green() > level && color.blue() > level;
    });
}

int inkPixels(const QImage &picture, const QRectF &area, const QColor &ink, const QColor &ground) {
    return countPixels(picture, area,
                       [&](const QColor &color) { return distance(color, ink) < distance(color, ground); });
}

} // namespace stelo::test
