#include "ui/theme/brand_svg_image_provider.h"

#include "ui/theme/brand_svg.h"

#include <QPainter>
#include <QSvgRenderer>

namespace stelo {
namespace {

// The picture's own size fitted inside the request; a zero side of the request is free.
QSize fittedSize(QSize natural, QSize requested) {
    if (natural.isEmpty()) {
        return requested.isEmpty() ? QSize(1, 1) : requested;
    }
    if (requested.width() <= 0 && requested.height() <= 0) {
        return natural;
    }
    const QSize bound(requested.width() > 0 ? requested.width() : INT_MAX,
                      requested.height() > 0 ? requested.height() : INT_MAX);
    return natural.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

BrandSvgImageProvider::BrandSvgImageProvider(Colours colours)
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
    , m_colours(colours) {}

QImage BrandSvgImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const QString svg = m_colours == Colours::brand ? BrandSvg::_getThemedSvg(id) : BrandSvg::plainSvg(id);
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid()) {
        return {};
    }
    const QSize target = fittedSize(renderer.defaultSize(), requestedSize);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&painter);
    painter.end();
    if (size != nullptr) {
        *size = renderer.defaultSize();
    }
    return image;
}

} // namespace stelo
