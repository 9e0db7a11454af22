#include "support/screenshot.h"

#include <QDir>

namespace stelo::test {

QString screensDir() {
    return QStringLiteral(STELO_BINARY_DIR "/screens");
}

bool saveScreenshot(const QImage &picture, const QString &name) {
    return QDir().mkpath(screensDir()) &&
           picture.save(screensDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace stelo::test
