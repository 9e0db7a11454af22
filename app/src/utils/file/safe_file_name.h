#pragma once

// Names read from outside data (a launcher's game name, an id) become file names in the
// application's own folders. A name must stay one file inside its folder whatever it holds: a
// separator, "..", or a character Windows refuses in file names would otherwise move the file
// elsewhere or make the write fail.

#include <QString>

namespace stelo {

// name as a single file name: \ / : * ? " < > | and control characters become "_", trailing dots
// and blanks go. A name that leaves "", "." or ".." takes fallback, made safe the same way, and
// "_" when that leaves nothing usable either.
QString safeFileName(const QString &name, const QString &fallback);

} // namespace stelo
