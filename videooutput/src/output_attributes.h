#pragma once

// What the application sets on an output: the filter's uniforms and the 2D-to-3D switch, read
// from the channel's argument maps.

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace videooutput {

// The filter's view of the frame: output coordinate u maps to frame coordinate u * scale +
// translate; edgeX is the share of the frame's width that counts as the picture (0.5: the left eye
// of a side-by-side frame).
struct FilterUniforms {
    float scaleX = 1;
    float scaleY = 1;
    float edgeX = 1;
    float translateX = 0;
    float translateY = 0;
};

struct TransposeAttributes {
    bool supportTranspose = false;
    bool transposeTo3d = false;
    double paraxPercent = 1.0;
    double zeroPanelPercent = 1.0;

    bool active() const { return supportTranspose && transposeTo3d; }
    // How far each eye's picture moves, as a share of the eye's width.
    double eyeShift() const;
};

// A double from its text ("1.0", "-0.125", "1e-7", "NaN", "Infinity"); none for anything else.
std::optional<double> parseDouble(const std::string &text);
// The uniforms of a map of text to text; absent keys keep their neutral value, an empty map gives
// the neutral filter. None when a key or a value is not text, or a value is not a number.
std::optional<FilterUniforms> parseUniforms(const stelo::engine::EncodableValue &map);
// None when the map or a known value has the wrong kind.
std::optional<TransposeAttributes> parseTranspose(const stelo::engine::EncodableValue &map);
// The player handle of an argument map, sent as decimal text; none for anything else.
std::optional<int64_t> parseHandle(const stelo::engine::EncodableValue &arguments);

} // namespace videooutput
