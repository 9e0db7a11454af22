#pragma once

// Screenshots of the UI tests go into build/<preset>/screens/, made on first use.

#include <QColor>
#include <QImage>
#include <QString>

namespace stelo::test {

// The folder the screenshots go into.
QString screensDir();
// Writes picture as screens/<name>.png; false when it could not be written.
bool saveScreenshot(const QImage &picture, const QString &name);
// How many pixels of the area (in the picture's logical pixels) are light: each channel over
// level (grey text on a dark box needs a lower level than white).
int lightPixels(const QImage &picture, const QRectF &area, int level = 160);
// How many pixels of the area are nearer to the ink than to the ground: the letters or marks
// drawn in that ink over that ground.
int inkPixels(const QImage &picture, const QRectF &area, const QColor &ink, const QColor &ground);

} // namespace stelo::test
