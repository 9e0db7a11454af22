#pragma once

// Windows file formats (executables, resources, icons, registry data) store their numbers
// little-endian, whatever the machine reading them.

#include <cstddef>
#include <cstdint>
#include <span>

namespace stelo::win32 {

// The caller has checked that the bytes at offset are there.
inline std::uint16_t readLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t{readLe16(bytes, offset)} | (std::uint32_t{readLe16(bytes, offset + 2)} << 16);
}

} // namespace stelo::win32
