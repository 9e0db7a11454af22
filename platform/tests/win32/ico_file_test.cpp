/*
 * Tests the ICO writer and reader together. pattern builds ARGB images, iconBitmapsFromImage turns
 * them into colour and mask bitmaps, icoBytes writes the headers, then the colour rows, then the
 * mask rows, and decodeIcoFile reads them back. The cases check row padding to four bytes, round
 * trips at several widths, the mask as the only source of alpha, rejection of inconsistent
 * bitmaps, and that cut or damaged files are either rejected or decode to a consistent image.
 */
#include "win32/ico_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace stelo::win32 {
namespace {

// Opaque pixels that differ everywhere, a transparent pixel every 7th, and partial alpha.
ArgbImage pattern(int width, int height) {
    ArgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is 0 where (x + y) % 7 == 0, 0x80 on every third column otherwise, and 0xFF
            // elsewhere. The next two bytes hold x and y, so every pixel differs for sides up to
            // 256.
            const std::uint32_t alpha = (x + y) % 7 == 0 ? 0 : (x % 3 == 0 ? 0x80 : 0xFF);
            image.pixels.push_back(alpha << 24 | std::uint32_t(x) << 16 | std::uint32_t(y) << 8 | 0x5A);
        }
    }
    return image;
}

// The decoder expects this order: colour rows after the headers, then mask rows after the colour
// rows.
std::vector<std::uint8_t> icoBytes(const IconBitmaps &icon) {
    OutputBuffer out;
    writeIcoHeaders(out, icon);
    writeBitmapRows(out, icon.color);
    writeBitmapRows(out, icon.mask);
    return {out.getBytes().begin(), out.getBytes().end()};
}

TEST(IcoFileTest, NumBitmapBytesRoundsRowsUpToFourBytes) {
    const struct {
        std::int32_t widthBytes;
        std::int32_t height;
        std::uint32_t expected;
    } cases[] = {{1024, 256, 262144}, {32, 256, 8192}, {6, 48, 384}, {4, 1, 4}, {5, 3, 24}, {2, 10, 40}};
    for (const auto &c : cases) {
        Bitmap bitmap;
        bitmap.widthBytes = c.widthBytes;
        bitmap.height = c.height;
        EXPECT_EQ(numBitmapBytes(bitmap), c.expected) << c.widthBytes << "x" << c.height;
    }
}

TEST(IcoFileTest, RoundTripKeepsPixelsForAnyWidth) {
    // Of these widths only 256 gives a mask row that is already a multiple of four bytes; for the
    // others the padding must be added and skipped.
    for (int width : {256, 48, 40, 17, 1}) {
        SCOPED_TRACE(width);
        const ArgbImage image = pattern(width, 20);
        const auto bytes = icoBytes(iconBitmapsFromImage(image));
        const auto decoded = decodeIcoFile(bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->width, width);
        EXPECT_EQ(decoded->height, 20);
        EXPECT_EQ(decoded->pixels, image.pixels);
    }
}

// A 48-pixel mask row is 6 bytes in the device bitmap and 8 in the file; each row must start on
// its own 8-byte boundary, or every row after the first is shifted.
TEST(IcoFileTest, MaskRowsArePaddedToFourBytes) {
    ArgbImage image{48, 4, std::vector<std::uint32_t>(48 * 4, 0xFF000000)};
    for (int y = 0; y < 4; ++y) {
        image.pixels[std::size_t(y) * 48 + std::size_t(y)] = 0; // one transparent pixel per row, at x = y
    }
    const IconBitmaps icon = iconBitmapsFromImage(image);
    ASSERT_EQ(icon.mask.widthBytes, 6);
    const auto bytes = icoBytes(icon);
    // The mask starts after 62 bytes of headers and 48 x 4 colour pixels of 4 bytes each: 62 + 768
    // = 830.
    const std::size_t maskStart = 62 + 48 * 4 * 4;
    ASSERT_EQ(bytes.size(), maskStart + 4 * 8);
    for (std::size_t y = 0; y < 4; ++y) {
        SCOPED_TRACE(y);
        // Mask bits run from the most significant bit first, so the first byte of mask row y in
        // the file is expected to be 0x80 >> y.
        EXPECT_EQ(bytes[maskStart + y * 8], 0x80 >> y);
        for (std::size_t k = 1; k < 8; ++k) {
            EXPECT_EQ(bytes[maskStart + y * 8 + k], 0);
        }
    }
}

// Icons of old Windows versions have no alpha in their 32-bit colour: the mask decides.
TEST(IcoFileTest, MaskGivesAlphaWhenTheColourHasNone) {
    IconBitmaps icon = iconBitmapsFromImage(ArgbImage{8, 2, std::vector<std::uint32_t>(16, 0xFF123456)});
    // Clears byte 3 of every four bytes, leaving every colour pixel without alpha.
    for (std::size_t i = 3; i < icon.color.bits.size(); i += 4) {
        icon.color.bits[i] = 0;
    }
    // 0x10 is the fifth bit from the top, which is pixel 3 counting from 0; this set mask bit
    // makes that pixel decode as 0.
    icon.mask.bits[0] = 0x10; // pixel 3 of the top row
    const auto decoded = decodeIcoFile(icoBytes(icon));
    ASSERT_TRUE(decoded.has_value());
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(decoded->pixels[i], i == 3 ? 0u : 0xFF123456u) << i;
    }
}

TEST(IcoFileTest, InconsistentBitmapsAreNotReadable) {
    const IconBitmaps good = iconBitmapsFromImage(pattern(32, 32));
    EXPECT_TRUE(isReadableIcon(good));
    // Each damage breaks one agreement between the bitmaps' sizes, formats and data: a short
    // colour buffer, a mask of another height or depth, a zero width, a wrong row length, a
    // negative height, or zero planes.
    const std::function<void(IconBitmaps &)> damages[] = {
        [](IconBitmaps &i) { i.color.bits.pop_back(); }, [](IconBitmaps &i) { i.mask.height = 16; },
        [](IconBitmaps &i) { i.mask.bitsPerPixel = 8; }, [](IconBitmaps &i) { i.color.width = 0; },
        [](IconBitmaps &i) { i.color.widthBytes = 64; }, [](IconBitmaps &i) { i.color.height = -32; },
        [](IconBitmaps &i) { i.color.planes = 0; },
    };
    for (const auto &damage : damages) {
        // Each damage starts from a fresh copy of the good icon, so each one is tested alone.
        IconBitmaps icon = good;
        damage(icon);
        EXPECT_FALSE(isReadableIcon(icon));
    }
}

TEST(IcoFileTest, RandomAndTruncatedFilesAreRejectedOrDecoded) {
    const auto bytes = icoBytes(iconBitmapsFromImage(pattern(24, 24)));
    // Tries every seventh length below the full file; any cut that still decodes must hold exactly
    // width times height pixels.
    for (std::size_t length = 0; length < bytes.size(); length += 7) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
        const auto decoded = decodeIcoFile(cut);
        if (decoded) {
            EXPECT_EQ(decoded->pixels.size(), std::size_t(decoded->width) * std::size_t(decoded->height));
        }
    }
    std::mt19937 random(42);
    for (int round = 0; round < 500; ++round) {
        auto damaged = bytes;
        for (int k = 0; k < 4; ++k) {
            // The headers are where damage matters.
            damaged[random() % 62] = static_cast<std::uint8_t>(random());
        }
        // A damaged file that still decodes must stay within kMaxIconSide on each side and hold
        // exactly width times height pixels.
        const auto decoded = decodeIcoFile(damaged);
        if (decoded) {
            EXPECT_LE(decoded->width, kMaxIconSide);
            EXPECT_LE(decoded->height, kMaxIconSide);
            EXPECT_EQ(decoded->pixels.size(), std::size_t(decoded->width) * std::size_t(decoded->height));
        }
    }
}

} // namespace
} // namespace stelo::win32
