#pragma once

// Connects S to the application root: the root hands it the resolved locale, and it loads the texts.

#include "l10n/s.h"
#include "manager/locale/locale.h"

#include <QList>

namespace stelo {

class AppLocalizationDelegate {
public:
    // en, de, es, fr, ja, ko, zh_CN, in this order.
    static const QList<Locale> &supportedLocales();
    // True for any locale of a supported language, whatever its country (zh_TW too).
    static bool isSupported(const Locale &locale);
    static const S &load(const Locale &locale) { return S::load(locale); }
};

} // namespace stelo
