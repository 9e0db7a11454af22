// Draws one picture of the demo's game artwork and writes it in the format its name ends with
// (PNG or JPEG): a diagonal blend between two colours taken from the picture's name, crossed by
// a lighter band, so that each picture differs from the others and from a placeholder. Run at
// build time; the backend serves these pictures at the addresses the demo data names.
//
// Usage: make_demo_picture <out.png|out.jpg> <width> <height>

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kMaxSide = 2048;

// Two well-apart hues from the name, so that pictures of one game differ by name too.
QColor colourOf(const QByteArray &digest, int at) {
    const int hue = ((quint8(digest[at]) << 8) | quint8(digest[at + 1])) % 360;
    return QColor::fromHsv(hue, 150 + quint8(digest[at + 2]) % 80, 150 + quint8(digest[at + 3]) % 70);
}

int blend(int from, int to, double share) {
    return int(from + (to - from) * share);
}

QImage draw(const QString &name, int width, int height) {
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    const QColor first = colourOf(digest, 0);
    const QColor second = colourOf(digest, 4);
    QImage image(width, height, QImage::Format_RGB32);
    const double span = width + height - 2;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double share = span > 0 ? (x + y) / span : 0.0;
            const bool band = std::abs(share - 0.5) < 0.06;
            const int lift = band ? 60 : 0;
            line[x] = qRgb(qMin(255, blend(first.red(), second.red(), share) + lift),
                           qMin(255, blend(first.green(), second.green(), share) + lift),
                           qMin(255, blend(first.blue(), second.blue(), share) + lift));
        }
    }
    return image;
}

} // namespace

int main(int argc, char *argv[]) {
    // The JPEG writer is a plugin, found through the application object's library paths.
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_demo_picture <out.png|out.jpg> <width> <height>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool widthOk = false;
    bool heightOk = false;
    const int width = QByteArray(argv[2]).toInt(&widthOk);
    const int height = QByteArray(argv[3]).toInt(&heightOk);
    if (!widthOk || !heightOk || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        std::fprintf(stderr, "make_demo_picture: the sides must be from 1 to %d\n", kMaxSide);
        return 2;
    }
    if (!draw(QFileInfo(out).fileName(), width, height).save(out)) {
        std::fprintf(stderr, "make_demo_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
