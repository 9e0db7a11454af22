// The loading half of S; its accessors are generated from the catalogs.

#include "l10n/intl_lookup.h"
#include "l10n/locale_names.h"
#include "l10n/messages_all.h"
#include "l10n/qt_translations.h"
#include "l10n/s.h"
#include "l10n/s_load_notifier.h"
#include "manager/locale/locale.h"

namespace stelo {
namespace {

// The language code, and "_" with the country when the locale has a non-empty one.
QString localeNameOf(const Locale &locale) {
    const std::optional<QString> country = locale.countryCode();
    if (!country || country->isEmpty()) {
        return locale.languageCode();
    }
    return locale.languageCode() + QLatin1Char('_') + *country;
}

} // namespace

const S &S::load(const Locale &locale) {
    const QString name = intl::canonicalizedLocale(localeNameOf(locale));
    // Without a catalog the accessors give their English texts, so the load goes on either way.
    intl::initializeMessages(name);
    intl::setCurrentLocaleName(name);
    QtTranslations::install(name);
    emit SLoadNotifier::instance().loaded();
    return current();
}

const S &S::current() {
    // S has no state of its own: every accessor reads the lookup's current catalog, so one
    // instance serves every load, and reading it before the first load gives the English texts.
    static const S instance;
    return instance;
}

} // namespace stelo
