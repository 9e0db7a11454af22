#pragma once

// The catalogs as the translators wrote them (app/src/l10n/catalogs), read from the source tree,
// so that a test compares what the interface shows with the files rather than with the generated
// code it checks.

#include "manager/locale/locale.h"

#include <QString>

#include <utility>
#include <vector>

namespace stelo::test {

// The languages that have a catalog of their own besides English, each with its catalog's name.
const std::vector<std::pair<Locale, QString>> &translatedCatalogs();

// The raw text of the key in the catalog ("de", "zh_CN"), placeholder included; empty when the
// file or the key is missing.
QString catalogFileText(const QString &catalog, const QString &key);

} // namespace stelo::test
