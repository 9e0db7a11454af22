#pragma once

// The rules by which a locale name finds a catalog: the name itself, else its canonical form, else
// its language part.

#include <QString>

#include <functional>
#include <optional>

namespace stelo::intl {

// "zh-cn" gives "zh_CN", "de_at" "de_AT"; a name of at most four characters, a name without a
// separator after two or three letters, and a region part of four or more characters stay as they are.
QString canonicalizedLocale(const QString &name);

// "zh_CN" gives "zh", "en-GB" "en", "EN" "en".
QString shortLocale(const QString &name);

// The first of the name, its canonical form and its language part that passes the test.
std::optional<QString> verifiedLocale(const QString &name,
                                      const std::function<bool(const QString &)> &exists);

} // namespace stelo::intl
