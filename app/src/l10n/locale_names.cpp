#include "l10n/locale_names.h"

namespace stelo::intl {
namespace {

bool isSeparator(const QString &name, qsizetype index) {
    return index < name.size() && (name.at(index) == QLatin1Char('-') || name.at(index) == QLatin1Char('_'));
}

// The index of the separator after a two- or three-letter language; -1 without one.
qsizetype separatorIndex(const QString &name) {
    if (isSeparator(name, 2)) {
        return 2;
    }
    if (isSeparator(name, 3)) {
        return 3;
    }
    return -1;
}

} // namespace

QString canonicalizedLocale(const QString &name) {
    if (name.size() <= 4) {
        return name;
    }
    const qsizetype separator = separatorIndex(name);
    if (separator < 0) {
        return name;
    }
    QString region = name.mid(separator + 1);
    if (region.size() < 4) {
        region = region.toUpper();
    }
    return name.left(separator) + QLatin1Char('_') + region;
}

QString shortLocale(const QString &name) {
    const qsizetype separator = separatorIndex(name);
    if (separator >= 0) {
        return name.left(separator).toLower();
    }
    if (name.size() == 2 || name.size() == 3) {
        return name.toLower();
    }
    return name;
}

std::optional<QString> verifiedLocale(const QString &name,
                                      const std::function<bool(const QString &)> &exists) {
    for (const QString &candidate : {name, canonicalizedLocale(name), shortLocale(name)}) {
        if (exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace stelo::intl
