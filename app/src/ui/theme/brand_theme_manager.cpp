#include "ui/theme/brand_theme_manager.h"

namespace stelo {

BrandThemeManager &BrandThemeManager::getInstance() {
    static BrandThemeManager instance;
    return instance;
}

const BrandTheme &BrandThemeManager::themeFor(ThemeColor color) {
    const int index = static_cast<int>(color);
    if (index >= 2) {
        return BrandTheme::koloss();
    }
    return index == 1 ? BrandTheme::brava() : BrandTheme::quorra();
}

} // namespace stelo
