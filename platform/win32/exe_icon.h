#pragma once

// The icon a Windows program shows for an executable: the first icon group of its resources, and
// of that group the image that best matches the wanted size.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace stelo::win32 {

// An icon image above this size is not read (a 1024-pixel 32-bit bitmap is about 4 MiB).
inline constexpr std::uint32_t kMaxIconImageBytes = 8u << 20;

struct ExeIcon {
    // False when the file is not a PE file or has no icon group.
    bool hasIconGroup = false;
    // The chosen image as stored: PNG, or a bitmap for decodeIconBitmap. Empty when the group
    // names no usable image.
    std::vector<std::uint8_t> image;
};

ExeIcon readExeIcon(const std::filesystem::path &exe, int wantedSize);

} // namespace stelo::win32
