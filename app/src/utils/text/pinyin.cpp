#include "utils/text/pinyin.h"

#include "utils/text/pinyin_table.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <QHash>

#include <memory>

namespace stelo {
namespace {

// Each thread caches at most this many names; beyond it the cache starts again.
constexpr qsizetype maxCachedNames = 20000;

// Building the transliterator parses its rules: once per thread (it is not thread-safe).
icu::Transliterator *hanToLatin() {
    thread_local std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> created(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return transliterator.get();
}

bool isIdeograph(QChar c) {
    return c.script() == QChar::Script_Han;
}

} // namespace

QString PinyinHelper::transliterate(QChar ideograph) {
    icu::Transliterator *transliterator = hanToLatin();
    if (transliterator == nullptr) {
        return {};
    }
    const char16_t unit = ideograph.unicode();
    icu::UnicodeString text(&unit, 1);
    transliterator->transliterate(text);
    QString syllable;
    for (int32_t index = 0; index < text.length(); ++index) {
        const QChar c(static_cast<char16_t>(text.charAt(index)));
        if (c.isLetter() && c.unicode() < 0x80) {
            syllable.append(c.toLower());
        }
    }
    return syllable;
}

namespace {

template <typename Part> QString joinSyllables(const QString &text, const QString &separator, Part part) {
    QString result;
    bool lastWasSyllable = false;
    for (const QChar c : text) {
        const QString syllable = isIdeograph(c) ? PinyinHelper::syllableOf(c) : QString();
        if (syllable.isEmpty()) {
            result.append(c);
            lastWasSyllable = false;
            continue;
        }
        if (lastWasSyllable) {
            result.append(separator);
        }
        result.append(part(syllable));
        lastWasSyllable = true;
    }
    return result;
}

} // namespace

QString PinyinHelper::syllableOf(QChar ideograph) {
    if (std::optional<QString> fromTable = PinyinTable::getInstance().syllableOf(ideograph)) {
        return *std::move(fromTable);
    }
    thread_local QHash<char16_t, QString> syllables;
    const auto found = syllables.constFind(ideograph.unicode());
    if (found != syllables.constEnd()) {
        return *found;
    }
    const QString syllable = transliterate(ideograph);
    syllables.insert(ideograph.unicode(), syllable);
    return syllable;
}

QString PinyinHelper::getPinyin(const QString &text, const QString &separator) {
    return joinSyllables(text, separator, [](const QString &syllable) { return syllable; });
}

QString PinyinHelper::getShortPinyin(const QString &text) {
    return joinSyllables(text, QString(), [](const QString &syllable) { return syllable.left(1); });
}

SearchKey PinyinSearch::keyOf(const QString &name) {
    thread_local QHash<QString, SearchKey> keys;
    const auto found = keys.constFind(name);
    if (found != keys.constEnd()) {
        return *found;
    }
    if (keys.size() >= maxCachedNames) {
        keys.clear();
    }
    const QString lower = name.toLower();
    return *keys.insert(
        name, SearchKey{lower, PinyinHelper::getPinyin(lower), PinyinHelper::getShortPinyin(lower)});
}

QString PinyinSearch::normalizeQuery(const QString &query) {
    const QString lower = query.toLower();
    qsizetype start = 0;
    while (start < lower.size() && lower.at(start).isSpace()) {
        ++start;
    }
    return lower.mid(start);
}

bool PinyinSearch::matches(const SearchKey &key, const QString &normalizedQuery) {
    return key.name.contains(normalizedQuery) || key.pinyin.contains(normalizedQuery) ||
           key.initials.contains(normalizedQuery);
}

bool PinyinSearch::matches(const QString &name, const QString &query) {
    return matches(keyOf(name), normalizeQuery(query));
}

} // namespace stelo
