/*
 * Looks up a map entry by scanning the entries in order and comparing whole values, so the first
 * equal key wins; a value that is not a map gives null.
 */
#include "engine/encodable_value.h"

namespace stelo::engine {

const EncodableValue *EncodableValue::find(const EncodableValue &key) const {
    const auto *map = getIf<EncodableMap>();
    if (map == nullptr) {
        return nullptr;
    }
    for (const auto &[entryKey, entryValue] : *map) {
        if (entryKey == key) {
            return &entryValue;
        }
    }
    return nullptr;
}

} // namespace stelo::engine
