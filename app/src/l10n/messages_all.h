#pragma once

// Picks the compiled-in catalog for a locale name and registers it with the message lookup.
// Catalogs exist for "de", "en", "es", "fr", "ja", "ko" and "zh_CN"; Chinese is found only by that
// exact name (after canonical form), never by the language part alone.

#include "l10n/message_lookup.h"

#include <QString>
#include <QStringList>

namespace stelo::intl {

// True when a catalog was found for the name and registered; false, with nothing changed, when
// there is none. Nothing is read from disk, so the answer is there at once.
bool initializeMessages(const QString &localeName);

// The names that have a catalog, in the order they are tried.
QStringList catalogLocaleNames();
// The catalog whose name equals the argument exactly (built on its first use), or null.
const MessageLookup *findExact(const QString &localeName);
bool messagesExistFor(const QString &locale);
// The finder handed to the message lookup: verifies the name against the catalogs, then findExact.
const MessageLookup *findGeneratedMessagesFor(const QString &locale);

} // namespace stelo::intl
