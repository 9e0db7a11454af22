#include "ui/theme/x_colors.h"

#include "ui/theme/brand_theme_manager.h"

namespace stelo {

XColors::XColors(QObject *parent)
    : QObject(parent) {}

QColor XColors::primary() {
    return BrandThemeManager::getInstance().currentTheme().primary();
}

QColor XColors::primaryVariant() {
    return BrandThemeManager::getInstance().currentTheme().primaryVariant();
}

QColor XColors::onPrimary() {
    return BrandThemeManager::getInstance().currentTheme().onPrimary();
}

} // namespace stelo
