#pragma once

// "image://brandsvg/<asset path>": the asset's picture in the brand theme; "image://svgasset/<asset
// path>": the asset's picture as stored. Both are drawn at the requested size (aspect kept) and
// always loaded off the UI thread.

#include <QQuickImageProvider>

namespace stelo {

class BrandSvgImageProvider : public QQuickImageProvider {
public:
    enum class Colours { brand, asStored };

    static QString providerId(Colours colours = Colours::brand) {
        return colours == Colours::brand ? QStringLiteral("brandsvg") : QStringLiteral("svgasset");
    }

    explicit BrandSvgImageProvider(Colours colours = Colours::brand);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    Colours m_colours;
};

} // namespace stelo
