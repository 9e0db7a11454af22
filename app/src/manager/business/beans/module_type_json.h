#pragma once

// The two rules by which a wire integer from the backend becomes a ModuleType: the lenient one
// (an unknown integer gives null) for a single update offer, the strict one (an unknown integer
// rejects the reply) for the list of updatable modules.

#include "utils/struct/module_type.h"

#include <QJsonValue>

#include <optional>

namespace stelo {

// Null or absent → null; the first module whose wire integer equals the value; else null.
std::optional<ModuleType> enumDecodeNullable(const QJsonValue &value);
// The first module whose wire integer equals the value; null or no match is a JsonDecodeError.
ModuleType enumDecode(const QJsonValue &value);

QString apiPayloadText(ModuleType type);

} // namespace stelo
