/*
 * Turns the application's channel arguments into output settings. It reads text-encoded numbers as
 * doubles, a map of text to text as filter uniforms, a map of flags and percentages as the
 * 2D-to-3D attributes, and a decimal handle as an integer. Each parser returns none on the first
 * malformed entry instead of a partial result. parseDouble is the number reader shared by the
 * uniform and transpose parsers.
 */
#include "output_attributes.h"

#include <charconv>
#include <cmath>

namespace videooutput {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;

double TransposeAttributes::eyeShift() const {
    // One percent of the eye's width at full parallax, all of it behind the zero plane.
    return 0.01 * paraxPercent * zeroPanelPercent;
}

std::optional<double> parseDouble(const std::string &text) {
    if (text == "NaN") {
        return std::nan("");
    }
    if (text == "Infinity") {
        return INFINITY;
    }
    if (text == "-Infinity") {
        return -INFINITY;
    }
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "1.5x" stops at the x, so rest differs from end and the
    // result is none. from_chars also skips no whitespace and takes no leading plus sign, so " 1"
    // and "+1" are rejected.
    if (error != std::errc() || rest != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<FilterUniforms> parseUniforms(const EncodableValue &map) {
    // A value that is not a map gives none rather than the neutral uniforms.
    const auto *entries = map.getIf<EncodableMap>();
    if (entries == nullptr) {
        return std::nullopt;
    }
    FilterUniforms uniforms;
    for (const auto &[key, value] : *entries) {
        const auto *name = key.getIf<std::string>();
        const auto *text = value.getIf<std::string>();
        if (name == nullptr || text == nullptr) {
            return std::nullopt;
        }
        const std::optional<double> number = parseDouble(*text);
        if (!number) {
            return std::nullopt;
        }
        // The value is narrowed to float, the type the uniforms hold, and "NaN" and the infinities
        // stay NaN and infinite.
        const auto single = static_cast<float>(*number);
        // Keys other than these five are ignored, but their values were already required to be
        // numeric text, so {"other": "x"} still rejects the whole map.
        if (*name == "scaleX") {
            uniforms.scaleX = single;
        } else if (*name == "scaleY") {
            uniforms.scaleY = single;
        } else if (*name == "edgeX") {
            uniforms.edgeX = single;
        } else if (*name == "translateX") {
            uniforms.translateX = single;
        } else if (*name == "translateY") {
            uniforms.translateY = single;
        }
    }
    return uniforms;
}

std::optional<TransposeAttributes> parseTranspose(const EncodableValue &map) {
    if (map.getIf<EncodableMap>() == nullptr) {
        return std::nullopt;
    }
    TransposeAttributes attributes;
    // An absent key keeps the default and counts as success. A present key must hold a bool, and
    // any other kind fails without touching the target.
    const auto flag = [&map](const char *key, bool &target) {
        const EncodableValue *value = map.find(key);
        if (value == nullptr) {
            return true;
        }
        const auto *set = value->getIf<bool>();
        if (set != nullptr) {
            target = *set;
        }
        return set != nullptr;
    };
    // A present percentage must be numeric text and finite: "NaN" and "Infinity" parse, but they
    // fail isfinite and so reject the map.
    const auto percent = [&map](const char *key, double &target) {
        const EncodableValue *value = map.find(key);
        if (value == nullptr) {
            return true;
        }
        const auto *text = value->getIf<std::string>();
        const std::optional<double> number = text != nullptr ? parseDouble(*text) : std::nullopt;
        if (number && std::isfinite(*number)) {
            target = *number;
            return true;
        }
        return false;
    };
    // Evaluation stops at the first failing key, and any attributes already written are dropped
    // along with the none.
    if (!flag("support_transpose", attributes.supportTranspose) ||
        !flag("transpose_to_3d", attributes.transposeTo3d) ||
        !percent("parax_percent", attributes.paraxPercent) ||
        !percent("zero_panel_percent", attributes.zeroPanelPercent)) {
        return std::nullopt;
    }
    return attributes;
}

// Only strictly positive decimals pass. "0" and "-3" give none, as do "12abc" and any value beyond
// int64's range, which from_chars reports as out of range.
std::optional<int64_t> parseHandle(const EncodableValue &arguments) {
    const EncodableValue *handle = arguments.find("handle");
    const auto *text = handle != nullptr ? handle->getIf<std::string>() : nullptr;
    if (text == nullptr || text->empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    const char *end = text->data() + text->size();
    const auto [rest, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || rest != end || value <= 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace videooutput
