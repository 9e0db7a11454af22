#pragma once

// The settings a video output is made with; extras go into the creation message as they are.

#include "engine/encodable_value.h"

namespace stelo {

struct VideoControllerConfiguration {
    int width = 0;
    int height = 0;
    bool enableHardwareAcceleration = true;
    engine::EncodableMap extras;
};

} // namespace stelo
