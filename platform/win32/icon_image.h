#pragma once

// The pieces of a Windows icon: the icon-group directory (RT_GROUP_ICON) that lists the images of
// one icon, and the device-independent bitmap of one image (an RT_ICON resource, or an image of
// an .ico file). All input is untrusted: sizes, counts and offsets are checked and capped.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stelo::win32 {

// Larger bitmaps are not icons; they are refused before any pixel memory is allocated.
inline constexpr std::int32_t kMaxIconSide = 1024;
// The size of a BITMAPINFOHEADER, which starts every bitmap image of an icon.
inline constexpr std::uint32_t kBitmapInfoHeaderSize = 40;

struct IconGroupEntry {
    int width = 0;  // 256 where the directory says 0
    int height = 0; // 256 where the directory says 0
    int bitCount = 0;
    std::uint32_t bytesInRes = 0;
    std::uint16_t id = 0; // the RT_ICON resource id
};

// The entries of a GRPICONDIR; none for a malformed one.
std::vector<IconGroupEntry> parseIconGroup(std::span<const std::uint8_t> data);

// The index of the entry of the given size with the most bits per pixel, else of the largest
// entry (then the most bits per pixel, then the first); nothing for an empty list.
std::optional<std::size_t> bestIconEntry(const std::vector<IconGroupEntry> &entries, int wantedSize);

// Straight (not premultiplied) 0xAARRGGBB pixels, rows from top to bottom.
struct ArgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// An icon image stored as a bitmap: BITMAPINFOHEADER (height doubled for the mask), palette for
// 1, 4 and 8 bits per pixel, colour rows, then the 1-bit mask, all rows padded to 4 bytes.
// Rows run bottom-up, or top-down when the height is negative. The mask gives the alpha unless
// the image has 32 bits per pixel with some alpha set; without a mask the image is opaque.
// Nothing for a malformed or PNG image.
std::optional<ArgbImage> decodeIconBitmap(std::span<const std::uint8_t> data);

// True when the bytes start with the PNG signature (how icon images of 256 pixels are stored).
bool isPngImage(std::span<const std::uint8_t> data);

} // namespace stelo::win32
