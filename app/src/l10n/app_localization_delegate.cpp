#include "l10n/app_localization_delegate.h"

namespace stelo {

const QList<Locale> &AppLocalizationDelegate::supportedLocales() {
    static const QList<Locale> locales = {
        Locale(QStringLiteral("en")),
        Locale(QStringLiteral("de")),
        Locale(QStringLiteral("es")),
        Locale(QStringLiteral("fr")),
        Locale(QStringLiteral("ja")),
        Locale(QStringLiteral("ko")),
        Locale(QStringLiteral("zh"), QStringLiteral("CN")),
    };
    return locales;
}

bool AppLocalizationDelegate::isSupported(const Locale &locale) {
    for (const Locale &supported : supportedLocales()) {
        if (supported.languageCode() == locale.languageCode()) {
            return true;
        }
    }
    return false;
}

} // namespace stelo
