#pragma once

// The product's vector pictures are drawn in the official blue and white; other brand themes get
// them recoloured to their own colours. A recoloured text is kept per asset path until the
// primary colour changes. The official theme is served untouched and never cached. Only the
// brand's own pictures are recoloured: icons drawn in white on the dark panels stay white in every
// theme.
//
// Pictures are loaded on the image loader threads, so the cache is guarded.

#include <QHash>
#include <QMutex>
#include <QString>

namespace stelo {

class BrandSvg {
public:
    // The asset's text in the current theme; empty when the asset does not exist.
    static QString _getThemedSvg(const QString &path);
    // The asset's text as stored, for the pictures that are not the brand's own.
    static QString plainSvg(const QString &path);
    // The text with the official blue and, when onPrimaryHex is not white, the whites replaced.
    static QString recolour(QString svg, const QString &primaryHex, const QString &onPrimaryHex);
    // ":/assets/<path>"; empty for a path that leaves the assets.
    static QString assetFile(const QString &path);
    static qsizetype cacheSize();

private:
    static QMutex s_mutex;
    static QHash<QString, QString> s_cache;
    static QString s_cachedPrimaryHex;
};

} // namespace stelo
