/*
 * Parses the two parts of a Windows icon that arrive from resources: the icon-group directory,
 * whose entries bestIconEntry ranks to choose one image, and that image's bitmap, which
 * decodeIconBitmap turns into top-down ARGB pixels. Each offset is derived from checked header
 * fields and compared with the span's size before any row is read. PNG images are refused.
 */
#include "win32/icon_image.h"

#include "win32/le_bytes.h"

#include <algorithm>
#include <array>

namespace stelo::win32 {
namespace {

// A GRPICONDIR header holds reserved, type and count, 2 bytes each, and each directory entry after
// it takes 14 bytes.
constexpr std::size_t kGroupHeaderSize = 6;
constexpr std::size_t kGroupEntrySize = 14;
constexpr std::uint32_t kBiRgb = 0;

// Bytes per bitmap row, rounded up to whole 32-bit words: 16 pixels at 1 bit give (16 + 31) / 32 *
// 4 = 4, and 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12.
std::size_t rowBytes(std::size_t width, std::size_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

bool isSupportedBitCount(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// The palette index of pixel x in a row of 1, 4 or 8 bits per pixel.
std::size_t paletteIndex(std::span<const std::uint8_t> row, std::size_t x, std::size_t bits) {
    // Pixels are packed from the most significant bit down: at 4 bits, x = 2 reads the high nibble
    // of row[1] (shift 4) and x = 3 reads its low nibble (shift 0); the mask pass reads single
    // bits the same way.
    const std::size_t bit = x * bits;
    const unsigned byte = row[bit / 8];
    const std::size_t shift = 8 - bits - bit % 8;
    return (byte >> shift) & ((1u << bits) - 1);
}

} // namespace

std::vector<IconGroupEntry> parseIconGroup(std::span<const std::uint8_t> data) {
    // The reserved word must be 0 and the type 1; anything shorter than the header gives no
    // entries.
    if (data.size() < kGroupHeaderSize || readLe16(data, 0) != 0 || readLe16(data, 2) != 1) {
        return {};
    }
    // The stated count is capped by how many whole entries the bytes hold: 40 bytes claiming 10
    // entries give (40 - 6) / 14 = 2.
    const std::size_t count =
        std::min<std::size_t>(readLe16(data, 4), (data.size() - kGroupHeaderSize) / kGroupEntrySize);
    std::vector<IconGroupEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kGroupHeaderSize + i * kGroupEntrySize;
        IconGroupEntry entry;
        entry.width = data[at] == 0 ? 256 : data[at];
        entry.height = data[at + 1] == 0 ? 256 : data[at + 1];
        // Bytes 2 to 5 of an entry (colour count, reserved, planes) are skipped.
        entry.bitCount = readLe16(data, at + 6);
        entry.bytesInRes = readLe32(data, at + 8);
        entry.id = readLe16(data, at + 12);
        entries.push_back(entry);
    }
    return entries;
}

std::optional<std::size_t> bestIconEntry(const std::vector<IconGroupEntry> &entries, int wantedSize) {
    std::optional<std::size_t> best;
    // Ranks compare lexicographically: an exact size match first, then the larger side, then bits
    // per pixel. Wanted 32 with 32x32 at 8 bits, 48x48 at 32 and 32x32 at 32 ranks {1,32,8},
    // {0,48,32}, {1,32,32} and picks index 2; the strict comparison keeps the first of equal
    // ranks.
    auto rank = [wantedSize](const IconGroupEntry &e) {
        const int side = std::max(e.width, e.height);
        return std::array<int, 3>{side == wantedSize ? 1 : 0, side, e.bitCount};
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!best || rank(entries[i]) > rank(entries[*best])) {
            best = i;
        }
    }
    return best;
}

bool isPngImage(std::span<const std::uint8_t> data) {
    static constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data.size() >= signature.size() && std::equal(signature.begin(), signature.end(), data.begin());
}

std::optional<ArgbImage> decodeIconBitmap(std::span<const std::uint8_t> data) {
    if (data.size() < kBitmapInfoHeaderSize || isPngImage(data)) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = readLe32(data, 0);
    const auto width = static_cast<std::int32_t>(readLe32(data, 4));
    const auto doubledHeight = static_cast<std::int32_t>(readLe32(data, 8));
    const std::uint16_t bits = readLe16(data, 14);
    const std::uint32_t compression = readLe32(data, 16);
    const std::uint32_t colorsUsed = readLe32(data, 32);
    // Bit count, compression and both dimensions are checked before any offset is derived from
    // them, which bounds those offsets and the pixel allocation to 1024 by 1024.
    if (headerSize < kBitmapInfoHeaderSize || headerSize > data.size() || !isSupportedBitCount(bits) ||
        compression != kBiRgb || width <= 0 || width > kMaxIconSide || doubledHeight == 0 ||
        doubledHeight < -2 * kMaxIconSide || doubledHeight > 2 * kMaxIconSide) {
        return std::nullopt;
    }
    const bool topDown = doubledHeight < 0;
    const auto w = static_cast<std::size_t>(width);
    // The height field counts colour and mask rows together, so it is halved; a height of 1 or -1
    // halves to 0 and is refused.
    const auto h = static_cast<std::size_t>(topDown ? -doubledHeight : doubledHeight) / 2;
    if (h == 0) {
        return std::nullopt;
    }

    std::size_t paletteSize = 0;
    // Only 1, 4 and 8 bits per pixel have a palette of 4-byte blue, green, red, reserved entries:
    // colorsUsed 0 means all 2^bits entries, and a larger count is capped, so 8 bits with
    // colorsUsed 300 gives 256.
    if (bits <= 8) {
        const std::size_t full = std::size_t{1} << bits;
        paletteSize = colorsUsed == 0 ? full : std::min<std::size_t>(colorsUsed, full);
    }
    // The palette follows the header's declared size, which may exceed 40.
    const std::size_t paletteAt = headerSize;
    const std::size_t colorAt = paletteAt + paletteSize * 4;
    const std::size_t colorStride = rowBytes(w, bits);
    const std::size_t maskAt = colorAt + colorStride * h;
    const std::size_t maskStride = rowBytes(w, 1);
    // The colour rows must be complete; only the mask may be missing.
    if (maskAt > data.size()) {
        return std::nullopt;
    }
    // Some writers leave the mask out; the image is then opaque where its alpha does not say otherwise.
    const bool hasMask = maskAt + maskStride * h <= data.size();

    ArgbImage image{int(w), int(h), std::vector<std::uint32_t>(w * h)};
    bool anyAlpha = false;
    for (std::size_t y = 0; y < h; ++y) {
        // Bottom-up bitmaps store the last image row first, so output row y reads source row h - 1
        // - y.
        const std::size_t sourceRow = topDown ? y : h - 1 - y;
        const auto row = data.subspan(colorAt + sourceRow * colorStride, colorStride);
        for (std::size_t x = 0; x < w; ++x) {
            std::uint32_t argb = 0;
            // 32-bit pixels are stored blue, green, red, alpha and are reassembled as 0xAARRGGBB.
            if (bits == 32) {
                const auto p = row.subspan(x * 4, 4);
                argb = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                       (std::uint32_t{p[1]} << 8) | p[0];
                anyAlpha = anyAlpha || p[3] != 0;
            } else if (bits == 24) {
                const auto p = row.subspan(x * 3, 3);
                argb = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            } else {
                const std::size_t index = paletteIndex(row, x, bits);
                // An index beyond the palette leaves the pixel 0, black, whose alpha the mask pass
                // then sets.
                if (index < paletteSize) {
                    const auto p = data.subspan(paletteAt + index * 4, 3);
                    argb = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                }
            }
            image.pixels[y * w + x] = argb;
        }
    }
    // A 32-bit image with any nonzero alpha keeps its own alpha and ignores the mask; one whose
    // alpha bytes are all zero is handled like the lower depths.
    if (bits == 32 && anyAlpha) {
        return image;
    }
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t sourceRow = topDown ? y : h - 1 - y;
        const auto row = hasMask ? data.subspan(maskAt + sourceRow * maskStride, maskStride)
                                 : std::span<const std::uint8_t>();
        for (std::size_t x = 0; x < w; ++x) {
            // A set mask bit clears the whole pixel, colour included; otherwise alpha becomes
            // 0xFF, replacing the zero alpha every pixel has at this point.
            const bool transparent = hasMask && paletteIndex(row, x, 1) != 0;
            std::uint32_t &pixel = image.pixels[y * w + x];
            pixel = transparent ? 0 : (pixel | 0xFF000000u);
        }
    }
    return image;
}

} // namespace stelo::win32
