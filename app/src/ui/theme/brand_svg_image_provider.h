#pragma once

// "image://brandsvg/<asset path>": the asset's picture in the brand theme, drawn at the requested
// size (aspect kept). Always loaded off the UI thread.

#include <QQuickImageProvider>

namespace stelo {

class BrandSvgImageProvider : public QQuickImageProvider {
public:
    static QString providerId() { return QStringLiteral("brandsvg"); }

    BrandSvgImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace stelo
