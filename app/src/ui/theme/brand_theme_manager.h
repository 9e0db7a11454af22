#pragma once

// Holds the brand theme of the variant, chosen once at start-up from the theme colour.

#include "dimension/dimension.h"
#include "ui/theme/brand_theme.h"

#include <atomic>

namespace stelo {

class BrandThemeManager {
public:
    static BrandThemeManager &getInstance();

    // Theme colour index 2 or more: koloss; 1: brava; 0: quorra.
    static const BrandTheme &themeFor(ThemeColor color);

    // Read on the UI thread and on the image loader threads.
    const BrandTheme &currentTheme() const { return *m_current.load(); }
    // Called once by the start-up; tests call it to try another theme.
    void setCurrentTheme(const BrandTheme &theme) { m_current.store(&theme); }

private:
    BrandThemeManager() = default;

    std::atomic<const BrandTheme *> m_current{&BrandTheme::quorra()};
};

} // namespace stelo
