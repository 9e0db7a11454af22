#pragma once

// Holds the brand theme of the variant, chosen once at start-up from the theme colour.

#include "dimension/dimension.h"

#include <QString>

namespace stelo {

enum class BrandTheme { quorra, brava, koloss };

class BrandThemeManager {
public:
    static BrandThemeManager &getInstance();

    // Theme colour index 2 or more: koloss; 1: brava; 0: quorra.
    static BrandTheme themeFor(ThemeColor color);

    BrandTheme currentTheme() const { return m_current; }
    void setCurrentTheme(BrandTheme theme) { m_current = theme; }
    // "KolossBrandTheme" and the like.
    QString currentThemeName() const;

private:
    BrandThemeManager() = default;

    BrandTheme m_current = BrandTheme::quorra;
};

} // namespace stelo
