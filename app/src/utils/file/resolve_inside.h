#pragma once

// Relative paths from downloaded data (the mod list, archive entries) name places below a folder
// we chose. They are joined here only after checking that they cannot leave it: a hostile or
// broken entry must never make us write or delete outside that folder.

#include <QString>

#include <optional>

namespace stelo {

// base joined with relative ("/" and "\" both separate), with "." and ".." resolved lexically.
// Nothing when relative is absolute, carries a drive letter or another ":", is a UNC or device
// path, or climbs above base. An empty relative (or one made only of "." and separators) gives
// base itself.
std::optional<QString> resolveInside(const QString &base, const QString &relative);

// The plain name of one folder or file: not empty, not "." or "..", without "/", "\" or ":".
bool isPlainName(const QString &name);

} // namespace stelo
