#pragma once

// One language's catalog: a table from message key to a fixed text or a one-argument template.
// The catalogs are compiled in; each is built from its generated table the first time it is asked for.

#include <QHash>
#include <QString>
#include <QStringList>

#include <span>

namespace stelo::intl {

// An entry as the generator writes it: `after` is null for a fixed text; for a template, `text`
// stands before the argument and `after` behind it.
struct MessageSource {
    const char16_t *key;
    const char16_t *text;
    const char16_t *after;
};

struct MessageEntry {
    QString before;
    QString after;
    bool isTemplate = false;

    // A fixed text ignores the arguments; a template joins its text with the first one.
    QString evaluate(const QStringList &args) const;
};

class MessageLookup {
public:
    MessageLookup(QString localeName, std::span<const MessageSource> sources);
    MessageLookup(const MessageLookup &) = delete;
    MessageLookup &operator=(const MessageLookup &) = delete;

    // "de", "en", ..., "zh_CN".
    const QString &localeName() const { return m_localeName; }
    // The keys in the order they were stored (ascending code units).
    const QStringList &keys() const { return m_keys; }
    // Null when the catalog has no entry for the key.
    const MessageEntry *entry(const QString &key) const;

private:
    QString m_localeName;
    QStringList m_keys;
    QHash<QString, MessageEntry> m_messages;
};

} // namespace stelo::intl
