#include "ui/theme/brand_theme.h"

#include <utility>

namespace stelo {

BrandTheme::BrandTheme(QString name, QColor primary, QColor primaryVariant, QColor onPrimary)
    : m_name(std::move(name))
    , m_primary(primary)
    , m_primaryVariant(primaryVariant)
    , m_onPrimary(onPrimary) {}

const BrandTheme &BrandTheme::quorra() {
    static const BrandTheme theme(QStringLiteral("QuorraBrandTheme"), QColor(0xFF1A7AFF), QColor(0xFF006AFF),
                                  QColor(0xFFFFFFFF));
    return theme;
}

const BrandTheme &BrandTheme::brava() {
    static const BrandTheme theme(QStringLiteral("BravaBrandTheme"), QColor(0xFFFFD595), QColor(0xFFE5B86E),
                                  QColor(0xFF000000));
    return theme;
}

const BrandTheme &BrandTheme::koloss() {
    static const BrandTheme theme(QStringLiteral("KolossBrandTheme"), QColor(0xFF00FF71), QColor(0xFF00D95F),
                                  QColor(0xFF000000));
    return theme;
}

QString BrandTheme::hexOf(QColor color) {
    return QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper().mid(2);
}

} // namespace stelo
