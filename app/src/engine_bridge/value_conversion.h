#pragma once

// Channel values as Qt values, for application code that works with QVariant:
// null <-> invalid QVariant, bool, int32 <-> int, int64 <-> qlonglong, float64 <-> double,
// string <-> QString, uint8 list <-> QByteArray, int32/int64/float64/float32 lists <-> QList of the
// same numbers, list <-> QVariantList, map <-> QVariantMap. A QVariantMap is sorted by its text
// keys, so code that needs a map's order or non-text keys works with engine values instead.

#include "engine/encodable_value.h"

#include <QVariant>

namespace stelo {

QVariant toQVariant(const engine::EncodableValue &value);

// Kinds without a channel counterpart (a QDateTime, a QObject pointer, ...) become null.
engine::EncodableValue toEncodable(const QVariant &value);

} // namespace stelo
