#include "l10n/message_lookup.h"

namespace stelo::intl {

QString MessageEntry::evaluate(const QStringList &args) const {
    if (!isTemplate) {
        return before;
    }
    return before + args.value(0) + after;
}

MessageLookup::MessageLookup(QString localeName, std::span<const MessageSource> sources)
    : m_localeName(std::move(localeName)) {
    m_keys.reserve(qsizetype(sources.size()));
    m_messages.reserve(qsizetype(sources.size()));
    for (const MessageSource &source : sources) {
        const QString key = QString::fromUtf16(source.key);
        MessageEntry entry{QString::fromUtf16(source.text), {}, source.after != nullptr};
        if (entry.isTemplate) {
            entry.after = QString::fromUtf16(source.after);
        }
        m_keys.append(key);
        m_messages.insert(key, std::move(entry));
    }
}

const MessageEntry *MessageLookup::entry(const QString &key) const {
    const auto found = m_messages.constFind(key);
    return found == m_messages.cend() ? nullptr : &found.value();
}

} // namespace stelo::intl
