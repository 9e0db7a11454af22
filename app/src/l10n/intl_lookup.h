#pragma once

// The process-wide message lookup that every accessor of S asks. Until a catalog is first
// registered it answers every request with the caller's default text; from then on a composite
// lookup holds the registered catalogs and finds the one for the current locale name.

#include "l10n/message_lookup.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace stelo::intl {

// Gives the catalog for a locale name, or null.
using CatalogFinder = std::function<const MessageLookup *(const QString &localeName)>;

class CompositeMessageLookup {
public:
    // Stores the catalog the finder gives for the canonical form of the name, under the name and
    // under that form. A name that already has a catalog is left as it is.
    void addLocale(const QString &localeName, const CatalogFinder &finder);
    // The stored catalog that the name reaches (itself, canonical form, language part), or null.
    const MessageLookup *catalogFor(const QString &localeName) const;
    // The catalog's text for the key, else the default text.
    QString lookupMessage(const QString &defaultText, const QString &localeName, const QString &key,
                          const QStringList &args) const;
    bool hasLocale(const QString &localeName) const { return m_catalogs.contains(localeName); }

private:
    QHash<QString, const MessageLookup *> m_catalogs;
};

// The composite lookup once it is installed; null while the default-text placeholder answers.
CompositeMessageLookup *messageLookup();
// Installs the composite lookup; does nothing when it is already in place.
void initializeInternalMessageLookup();

// The text for the key in the current locale, or the default text (with its argument inserted).
QString message(const QString &defaultText, const QString &key, const QStringList &args = {});

// The locale name that requests use; "en_US" until one is set.
QString currentLocaleName();
void setCurrentLocaleName(const QString &localeName);

// Puts the placeholder and the initial locale name back, for tests that need a fresh process state.
void resetMessageLookupForTest();

} // namespace stelo::intl
