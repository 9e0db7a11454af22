#include "ui/page/full/game/game_cover_provider.h"

#include "ui/page/full/game/game_card_info.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace stelo {
namespace {

// The cover box and its parts in design units.
constexpr qreal boxWidth = 190;
constexpr qreal boxHeight = 285;
constexpr qreal boxRadius = 6;
// Scaled with the box like the other sizes, so the blur keeps its look at any requested size.
constexpr qreal blurSigma = 48;
constexpr qreal iconSide = 56;
constexpr qreal iconRadius = 9;
// The blur runs on a picture scaled down until its sigma is this many pixels: a blur this wide
// leaves nothing that the smaller picture could not hold.
constexpr qreal reducedSigma = 3;

// The placeholder kind always reads this asset, whatever path its URL carries.
const QString placeholderAsset = QStringLiteral(":/assets/images/ic_game_image_placeholder.png");
const QString iconBackgroundAsset = QStringLiteral(":/assets/images/ic_native_icon_bg.png");

// requestImage compares against "icon" and "placeholder"; "file" takes its plain-drawing branch.
const char *kindName(GameCoverProvider::Kind kind) {
    switch (kind) {
    case GameCoverProvider::Kind::file:
        return "file";
    case GameCoverProvider::Kind::icon:
        return "icon";
    case GameCoverProvider::Kind::placeholder:
        break;
    }
    return "placeholder";
}

std::vector<float> gaussianKernel(qreal sigma) {
    // The kernel reaches three sigmas each way: sigma 3 gives a radius of 9 and 19 taps. Dividing
    // by the sum makes the weights add to 1, so the blur keeps the overall brightness.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
        sum += kernel[i + radius];
    }
    for (float &weight : kernel) {
        weight /= sum;
    }
    return kernel;
}

// One pass of the blur along rows or along columns, edges clamped.
QImage blurPass(const QImage &source, const std::vector<float> &kernel, bool alongRows) {
    // The kernel always has an odd length, so half its size is the radius.
    const int radius = static_cast<int>(kernel.size() / 2);
    const int width = source.width();
    const int height = source.height();
    QImage target(source.size(), source.format());
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
            float channels[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                // Clamping repeats the edge pixel for taps beyond the picture.
                const int sx = alongRows ? std::clamp(x + k, 0, width - 1) : x;
                const int sy = alongRows ? y : std::clamp(y + k, 0, height - 1);
                // Reading pixels as QRgb needs a 32-bit format; blurred converts to premultiplied
                // ARGB32 before calling this.
                const QRgb pixel = reinterpret_cast<const QRgb *>(source.constScanLine(sy))[sx];
                const float weight = kernel[k + radius];
                channels[0] += weight * static_cast<float>(qRed(pixel));
                channels[1] += weight * static_cast<float>(qGreen(pixel));
                channels[2] += weight * static_cast<float>(qBlue(pixel));
                channels[3] += weight * static_cast<float>(qAlpha(pixel));
            }
            out[x] =
                qRgba(qRound(channels[0]), qRound(channels[1]), qRound(channels[2]), qRound(channels[3]));
        }
    }
    return target;
}

// A Gaussian blur of sigma pixels with clamped edges, made on a reduced copy and scaled back.
QImage blurred(const QImage &picture, qreal sigma) {
    // For example, sigma 48 at scale 1 gives factor 16: a 190 by 285 picture is reduced to 12 by
    // 18 and blurred with sigma 3, radius 9. A sigma at or below 3 keeps the full size.
    const qreal factor = std::max<qreal>(1, sigma / reducedSigma);
    // The floor of 1 keeps a tiny picture from being reduced to an empty one.
    const QSize reduced(std::max(1, qRound(picture.width() / factor)),
                        std::max(1, qRound(picture.height() / factor)));
    const std::vector<float> kernel = gaussianKernel(sigma / factor);
    QImage small = picture.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The two one-dimensional passes together give the two-dimensional Gaussian.
    small = blurPass(blurPass(small, kernel, true), kernel, false);
    return small.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The picture scaled to cover size, its middle kept.
QImage covering(const QImage &picture, QSize size) {
    // For example, a 100 by 100 icon for a 190 by 285 box scales to 285 by 285, and the copy
    // starts 47 pixels in from the left.
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

// The picture with its corners rounded off (smoothed edges).
QImage rounded(QImage picture, qreal radius) {
    // The mask is opaque only inside an antialiased rounded rectangle; DestinationIn keeps the
    // picture's pixels by the mask's alpha, so the corners become transparent with soft edges.
    QImage mask(picture.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(QPointF(0, 0), picture.size()), radius, radius);
    maskPainter.fillPath(corners, Qt::black);
    maskPainter.end();
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    return picture;
}

void drawIconComposition(QPainter &painter, const QImage &icon, QSize size, qreal scale) {
    const QRectF whole(QPointF(0, 0), size);
    // The background asset is stretched over the whole box, ignoring its aspect ratio.
    painter.drawImage(whole, QImage(iconBackgroundAsset));
    painter.setOpacity(0.5);
    // The icon, covering the box and blurred, is laid at half opacity over the background.
    painter.drawImage(0, 0, blurred(covering(icon, size), blurSigma * scale));
    painter.setOpacity(1);
    // For example, at scale 2 the middle icon is 112 pixels square with a corner radius of 18.
    const int side = qRound(iconSide * scale);
    const QImage small = icon.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    painter.drawImage((size.width() - side) / 2, (size.height() - side) / 2,
                      rounded(small, iconRadius * scale));
}

// Grey in the way of a saturation blend with grey: the luminosity stays, the colour goes.
void toGrey(QImage &image) {
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // qGray weights the channels by their luminosity, so brightness stays while colour
            // goes.
            const int grey = qGray(pixel);
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
}

// The picture over the cover box's colour, which greying leaves as it is: the picture is then
// opaque, so the card draws no box under it.
QImage onBox(QImage picture) {
    QPainter painter(&picture);
    // DestinationOver paints only behind what is there: transparent pixels take the box colour and
    // opaque ones keep their own.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.fillRect(picture.rect(), GameCardInfo::boxColor());
    return picture;
}

} // namespace

QUrl GameCoverProvider::pictureUrl(Kind kind, bool grey, const QString &path) {
    // Percent-encoding turns any slash in the path into %2F, so requestImage's split yields
    // exactly three parts.
    return QUrl(QStringLiteral("image://") + providerId() + QLatin1Char('/') + QLatin1String(kindName(kind)) +
                (grey ? QStringLiteral("/1/") : QStringLiteral("/0/")) +
                QString::fromLatin1(QUrl::toPercentEncoding(path)));
}

GameCoverProvider::GameCoverProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading) {}

QImage GameCoverProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 3) {
        return {};
    }
    const QString &kind = parts[0];
    // Any flag other than "1" means colour.
    const bool grey = parts[1] == QLatin1String("1");
    const QString path = QUrl::fromPercentEncoding(parts[2].toLatin1());
    const QImage picture =
        QImageReader(kind == QLatin1String("placeholder") ? placeholderAsset : path).read();
    if (picture.isNull()) {
        return {};
    }
    // Both dimensions of requestedSize must be positive, or the design size is used.
    const QSize target = requestedSize.isEmpty() ? QSize(boxWidth, boxHeight) : requestedSize;
    // The scale follows the width only: a request of 380 by 570 gives scale 2, which sizes the
    // blur, icon and corner radii.
    const qreal scale = target.width() / boxWidth;
    QImage cover(target, QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (kind == QLatin1String("icon")) {
        drawIconComposition(painter, picture, target, scale);
    } else {
        // A file or placeholder picture is stretched to the target, ignoring its aspect ratio.
        painter.drawImage(QRectF(QPointF(0, 0), target), picture);
    }
    painter.end();
    if (grey) {
        // Greying before onBox leaves the box colour untouched.
        toGrey(cover);
    }
    // Rounding comes last, so the corners are transparent again after the box colour has filled
    // them.
    cover = rounded(onBox(cover), boxRadius * scale);
    if (size != nullptr) {
        *size = target;
    }
    return cover;
}

} // namespace stelo
