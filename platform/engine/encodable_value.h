#pragma once

// The values that travel over channels: exactly the kinds the standard message codec carries.
// 32-bit and 64-bit integers are different kinds, and a map is a list of entries so that it keeps
// the order in which it was built or received.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace stelo::engine {

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

using EncodableVariant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                      std::vector<uint8_t>, std::vector<int32_t>, std::vector<int64_t>,
                                      std::vector<double>, EncodableList, EncodableMap, std::vector<float>>;

class EncodableValue : public EncodableVariant {
public:
    using EncodableVariant::EncodableVariant;
    using EncodableVariant::operator=;

    EncodableValue() = default;
    // Without this a string literal would become a bool.
    EncodableValue(const char *text)
        : EncodableVariant(std::string(text)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }

    template <typename T> const T *getIf() const {
        return std::get_if<T>(static_cast<const EncodableVariant *>(this));
    }

    // The value stored under key when this is a map (first match), else null.
    const EncodableValue *find(const EncodableValue &key) const;

    friend bool operator==(const EncodableValue &a, const EncodableValue &b) {
        return static_cast<const EncodableVariant &>(a) == static_cast<const EncodableVariant &>(b);
    }
};

} // namespace stelo::engine
