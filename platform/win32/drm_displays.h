#pragma once

// The displays plugged in right now, as the kernel's DRM connectors show them under
// <sysroot>/sys/class/drm: the stand-in for the monitor devices Windows lists as present.

#include <cstdint>
#include <string>
#include <vector>

namespace stelo::win32 {

struct ConnectedDisplay {
    std::string connector;          // e.g. "card0-HDMI-A-1"
    std::vector<std::uint8_t> edid; // empty when the connector has no readable EDID
};

// Every connector whose status is "connected", in connector-name order (numbers inside the
// names compare by value, so DP-2 comes before DP-10). EDIDs are cut at kMaxEdidBytes.
std::vector<ConnectedDisplay> connectedDisplays();

// Name order with runs of digits compared as numbers.
bool naturalLess(const std::string &a, const std::string &b);

} // namespace stelo::win32
