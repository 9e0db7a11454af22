#include "l10n/messages_all.h"

#include "intl/messages_catalogs.h"
#include "l10n/intl_lookup.h"
#include "l10n/locale_names.h"

namespace stelo::intl {

QStringList catalogLocaleNames() {
    QStringList names;
    for (const CatalogModule &module : kCatalogModules) {
        names.append(QString::fromUtf16(module.localeName));
    }
    return names;
}

const MessageLookup *findExact(const QString &localeName) {
    for (const CatalogModule &module : kCatalogModules) {
        if (localeName == QStringView(module.localeName)) {
            return &module.messages();
        }
    }
    return nullptr;
}

bool messagesExistFor(const QString &locale) {
    return findExact(locale) != nullptr;
}

const MessageLookup *findGeneratedMessagesFor(const QString &locale) {
    const std::optional<QString> verified = verifiedLocale(locale, &messagesExistFor);
    return verified ? findExact(*verified) : nullptr;
}

bool initializeMessages(const QString &localeName) {
    const QStringList available = catalogLocaleNames();
    const std::optional<QString> verified =
        verifiedLocale(localeName, [&available](const QString &name) { return available.contains(name); });
    if (!verified) {
        return false;
    }
    initializeInternalMessageLookup();
    messageLookup()->addLocale(*verified, &findGeneratedMessagesFor);
    return true;
}

} // namespace stelo::intl
