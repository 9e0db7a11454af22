#pragma once

#include <QtGlobal>

#include <limits>

namespace stelo {

// The id of a record that was never stored: storing it makes the database hand out the next
// id and write it back into the record.
inline constexpr qint64 kAutoIncrementId = std::numeric_limits<qint64>::min();

} // namespace stelo
