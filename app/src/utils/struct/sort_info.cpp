#include "utils/struct/sort_info.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace stelo {
namespace {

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

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The lower-case initial of the pinyin of one ideograph, empty when no reading is known.
QString pinyinInitial(QChar ideograph) {
    icu::Transliterator *transliterator = hanToLatin();
    if (transliterator == nullptr) {
        return {};
    }
    const char16_t unit = ideograph.unicode();
    icu::UnicodeString text(&unit, 1);
    transliterator->transliterate(text);
    if (text.isEmpty()) {
        return {};
    }
    const QChar first(static_cast<char16_t>(text.charAt(0)));
    return isAsciiLetter(first) ? QString(first.toLower()) : QString();
}

} // namespace

SortInfo getSortInfo(const QString &name) {
    if (name.isEmpty()) {
        return {2, QString()};
    }
    const QChar first = name.front();
    if (isAsciiLetter(first)) {
        return {0, QString(first.toLower())};
    }
    if (first.unicode() >= 0x4E00 && first.unicode() <= 0x9FA5) {
        return {1, pinyinInitial(first)};
    }
    return {2, QString(first.toLower())};
}

} // namespace stelo
