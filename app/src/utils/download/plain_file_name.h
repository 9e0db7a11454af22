#pragma once

#include <QString>

namespace stelo {

// True for a name that stays inside the folder it is joined to: not empty, not "." or "..",
// without either path separator, NUL or a drive colon.
bool isPlainFileName(const QString &name);

} // namespace stelo
