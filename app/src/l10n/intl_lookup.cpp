#include "l10n/intl_lookup.h"

#include "l10n/locale_names.h"

#include <memory>
#include <optional>

namespace stelo::intl {
namespace {

struct LookupState {
    std::unique_ptr<CompositeMessageLookup> composite;
    std::optional<QString> localeName;
};

LookupState &state() {
    static LookupState instance;
    return instance;
}

} // namespace

void CompositeMessageLookup::addLocale(const QString &localeName, const CatalogFinder &finder) {
    if (m_catalogs.contains(localeName)) {
        return;
    }
    const QString canonical = canonicalizedLocale(localeName);
    const MessageLookup *catalog = finder(canonical);
    if (catalog == nullptr) {
        return;
    }
    m_catalogs.insert(localeName, catalog);
    m_catalogs.insert(canonical, catalog);
}

const MessageLookup *CompositeMessageLookup::catalogFor(const QString &localeName) const {
    const QString verified = verifiedLocale(localeName, [this](const QString &name) {
                                 return m_catalogs.contains(name);
                             }).value_or(localeName);
    return m_catalogs.value(verified, nullptr);
}

QString CompositeMessageLookup::lookupMessage(const QString &defaultText, const QString &localeName,
                                              const QString &key, const QStringList &args) const {
    const MessageLookup *catalog = catalogFor(localeName);
    if (catalog == nullptr) {
        return defaultText;
    }
    const MessageEntry *entry = catalog->entry(key.isEmpty() ? defaultText : key);
    return entry == nullptr ? defaultText : entry->evaluate(args);
}

CompositeMessageLookup *messageLookup() {
    return state().composite.get();
}

void initializeInternalMessageLookup() {
    if (!state().composite) {
        state().composite = std::make_unique<CompositeMessageLookup>();
    }
}

QString message(const QString &defaultText, const QString &key, const QStringList &args) {
    const CompositeMessageLookup *lookup = messageLookup();
    if (lookup == nullptr) {
        return defaultText;
    }
    return lookup->lookupMessage(defaultText, currentLocaleName(), key, args);
}

QString currentLocaleName() {
    if (!state().localeName) {
        state().localeName = QStringLiteral("en_US");
    }
    return *state().localeName;
}

void setCurrentLocaleName(const QString &localeName) {
    state().localeName = localeName;
}

void resetMessageLookupForTest() {
    state().composite.reset();
    state().localeName.reset();
}

} // namespace stelo::intl
