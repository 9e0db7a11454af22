#pragma once

// Chinese names searched in Latin letters: the pinyin of a text (full syllables or their
// initials) and the search rule of the library pages, which match a query against a name, its
// pinyin and its initials. Characters without a reading stay as they are.
//
// Readings come from ICU's "Han-Latin; Latin-ASCII" transliterator, one ideograph at a time. The
// ideographs of the CJK block are read from the table made at start-up (pinyin_table.h); others,
// and all of them before the table is made, are transliterated on the calling thread, which
// keeps what it made. Each thread keeps the search keys it has made, so a name is keyed once.

#include <QString>

namespace stelo {

class PinyinHelper {
public:
    // The syllables of the ideographs joined by separator; other characters kept in place.
    static QString getPinyin(const QString &text, const QString &separator = QString());
    // The first letter of each syllable; other characters kept in place.
    static QString getShortPinyin(const QString &text);
    // The pinyin syllable of one ideograph, empty when it has none.
    static QString syllableOf(QChar ideograph);
    // The syllable straight from ICU, without the table or a cache.
    static QString transliterate(QChar ideograph);
};

// What a name is searched by: the name lower-cased, its pinyin without separators and its
// initials (both of the lower-cased name).
struct SearchKey {
    QString name;
    QString pinyin;
    QString initials;
};

class PinyinSearch {
public:
    // The key of a name, from this thread's cache.
    static SearchKey keyOf(const QString &name);
    // The query as matched: lower-cased, leading white space removed (trailing kept).
    static QString normalizeQuery(const QString &query);
    // Whether the name, its pinyin or its initials contain the normalised query.
    static bool matches(const SearchKey &key, const QString &normalizedQuery);
    // Both steps for one name and a raw query.
    static bool matches(const QString &name, const QString &query);
};

} // namespace stelo
