#include "utils/struct/sort_info.h"

#include "utils/text/pinyin.h"

namespace stelo {
namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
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
        return {1, PinyinHelper::syllableOf(first).left(1)};
    }
    return {2, QString(first.toLower())};
}

} // namespace stelo
