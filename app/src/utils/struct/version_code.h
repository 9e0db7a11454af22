#pragma once

// Four-part versions "a.b.c.d" compared through one number.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace stelo {

// a × 10⁹ + b × 10⁶ + c × 10³ + d in 64 bits (wrapping, like the backend's own arithmetic); a
// part that is not an integer counts 0; a text that is not four parts, empty or absent gives 0.
// Parts above 999 are not limited and overlap their neighbour.
qint64 getVersionCodeFromFourStageName(const std::optional<QString> &name);

// True when an installed version is known: present, not empty and not "0".
bool isValidVersion(const std::optional<QString> &version);

} // namespace stelo
