/*
 * Builds icon bitmaps and icon group directories byte by byte, in little-endian order, and checks
 * how decodeIconBitmap, parseIconGroup, bestIconEntry and isPngImage read them. The bitmap cases
 * cover 1, 4, 8, 24 and 32 bits per pixel, both row orders, transparency taken from the mask or
 * from the pixels' own alpha, and headers damaged one field at a time. The group cases cover the
 * width byte where 0 stands for 256, the choice of the best entry, truncated groups and cursor
 * groups. A fuzz loop mutates the header of a valid bitmap and cuts it at random lengths. Any
 * image that still decodes must hold exactly width times height pixels.
 */
#include "win32/icon_image.h"

#include <gtest/gtest.h>

#include <random>

namespace stelo::win32 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first and keeps only the low 16 bits of value, so put16(out, 0x1234) appends
// 34 12.
void put16(Bytes &out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so the 32-bit value comes out in little-endian byte order.
void put32(Bytes &out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A bitmap icon image as Windows stores it: header with doubled height, palette, colour rows and
// mask rows (given bottom row first unless topDown).
Bytes iconBitmap(int width, int height, int bits, const std::vector<std::uint32_t> &palette,
                 const Bytes &colorRows, const Bytes &maskRows, bool topDown = false) {
    Bytes out;
    // The header is 40 bytes: size, width, height, planes, bit count, compression, image size, two
    // resolutions, colours used and colours important.
    put32(out, 40);
    put32(out, std::uint32_t(width));
    // The height covers both the colour rows and the mask rows, so 2 becomes 4, or -4 when the
    // rows run top first.
    put32(out, std::uint32_t(topDown ? -2 * height : 2 * height));
    put16(out, 1);
    put16(out, unsigned(bits));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // Colours used is set to the palette length, so the decoder knows how many entries follow the
    // header.
    put32(out, std::uint32_t(palette.size()));
    put32(out, 0);
    // Each entry 0x00RRGGBB is stored as B, G, R, 0.
    for (std::uint32_t colour : palette) {
        put32(out, colour);
    }
    // Rows are copied as given, so callers must pad each row to a multiple of 4 bytes.
    out.insert(out.end(), colorRows.begin(), colorRows.end());
    out.insert(out.end(), maskRows.begin(), maskRows.end());
    return out;
}

TEST(IconImageTest, BitmapsOfEachDepthDecodeTheRightWayUp) {
    // 2 x 2 images: top row red, green; bottom row blue, white; the mask makes the bottom-right
    // pixel transparent. Rows are stored bottom row first.
    const std::uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    // Bottom row first, each row padded to 4 bytes: 0x40 sets the second bit of the bottom row, so
    // only the bottom-right pixel is masked out.
    const Bytes mask{0x40, 0, 0, 0, 0x00, 0, 0, 0};
    const std::vector<std::uint32_t> palette{0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    // For 24 bits, each 6-byte row is padded to 8, and the bottom row FF 00 00 | FF FF FF reads
    // blue, white in B, G, R order. In the 32-bit case without alpha every alpha byte is 0, and
    // the expected opaque red shows that transparency then comes from the mask. The top-down case
    // lists the top row first, has no mask, and sets alpha FF on every pixel but the last.
    const struct {
        const char *label;
        Bytes image;
    } cases[] = {
        {"1 bit", iconBitmap(2, 2, 1, {0x000000FF, 0x00FFFFFF}, {0x00, 0, 0, 0, 0x40, 0, 0, 0}, mask)},
        {"4 bits", iconBitmap(2, 2, 4, palette, {0x23, 0, 0, 0, 0x01, 0, 0, 0}, mask)},
        {"8 bits", iconBitmap(2, 2, 8, palette, {2, 3, 0, 0, 0, 1, 0, 0}, mask)},
        {"24 bits",
         iconBitmap(2, 2, 24, {}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}, mask)},
        {"32 bits without alpha",
         iconBitmap(2, 2, 32, {}, {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}, mask)},
        {"32 bits top-down",
         iconBitmap(2, 2, 32, {}, {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0},
                    {}, true)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto image = decodeIconBitmap(c.image);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->width, 2);
        ASSERT_EQ(image->height, 2);
        // The 1-bit palette holds only blue and white: the top row 0x40 gives indexes 0, 1 (blue,
        // white) and the bottom row gives blue twice.
        const bool oneBit = std::string(c.label) == "1 bit";
        // Pixels are 0xAARRGGBB, in rows from the top, so index 0 is the top-left pixel.
        EXPECT_EQ(image->pixels[0], oneBit ? blue : red);
        EXPECT_EQ(image->pixels[1], oneBit ? white : green);
        EXPECT_EQ(image->pixels[2], blue);
        // Only alpha is checked here, because the masked pixel's colour differs between cases
        // (blue at 1 bit, white elsewhere).
        EXPECT_EQ(image->pixels[3] >> 24, 0u);
    }
}

TEST(IconImageTest, GroupEntriesAndTheBestOne) {
    Bytes group;
    // Group header: reserved 0, type 1 (icon), then the entry count.
    put16(group, 0);
    put16(group, 1);
    put16(group, 3);
    const struct {
        int side;
        int bits;
        std::uint16_t id;
    } raw[] = {{48, 8, 11}, {0, 32, 12}, {48, 32, 13}};
    for (const auto &entry : raw) {
        // Each entry is 14 bytes: width, height, then colour count and reserved (the zero put16),
        // planes, bit count, byte size 1000 and resource id.
        group.push_back(std::uint8_t(entry.side));
        group.push_back(std::uint8_t(entry.side));
        put16(group, 0);
        put16(group, 1);
        put16(group, unsigned(entry.bits));
        put32(group, 1000);
        put16(group, entry.id);
    }
    const auto entries = parseIconGroup(group);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].width, 256);
    EXPECT_EQ(entries[1].id, 12);

    // Returns the id of the entry bestIconEntry picks among the chosen ones, or 0 when it picks
    // none.
    auto pick = [&](std::vector<std::size_t> indexes, int wanted) {
        std::vector<IconGroupEntry> chosen;
        for (std::size_t i : indexes) {
            chosen.push_back(entries[i]);
        }
        const auto best = bestIconEntry(chosen, wanted);
        return best ? chosen[*best].id : 0;
    };
    EXPECT_EQ(pick({0, 1, 2}, 256), 12);
    EXPECT_EQ(pick({0, 2}, 256), 13) << "largest, then deepest";
    EXPECT_EQ(pick({0, 1, 2}, 48), 13) << "the wanted size first";
    EXPECT_EQ(pick({}, 256), 0);

    // Dropping 5 bytes cuts into the last 14-byte entry, so only two complete entries remain.
    Bytes truncated(group.begin(), group.end() - 5);
    EXPECT_EQ(parseIconGroup(truncated).size(), 2u) << "the count is capped by the bytes present";
    // Overwrites the low byte of the type field.
    group[2] = 2;
    EXPECT_TRUE(parseIconGroup(group).empty()) << "type 2 is a cursor group";
}

TEST(IconImageTest, MalformedBitmapsAreRefused) {
    // A 64-byte image: 40-byte header, 2 palette entries of 4 bytes, 2 colour rows of 4 bytes (2
    // pixels at 8 bits, padded) and 2 mask rows of 4 bytes.
    const Bytes good = iconBitmap(2, 2, 8, {0, 0}, Bytes(8, 0), Bytes(8, 0));
    ASSERT_TRUE(decodeIconBitmap(good).has_value());
    const struct {
        std::size_t offset;
        std::uint32_t value;
    } damages[] = {{0, 12}, {0, 100000}, {4, 0}, {4, 2000}, {8, 0}, {8, 1}, {8, std::uint32_t(-4000)},
                   {14, 3}, {14, 16},    {16, 1}};
    for (const auto &damage : damages) {
        Bytes bad = good;
        // The bit count field at offset 14 is 16 bits wide, so only two bytes are written there;
        // four would also overwrite the compression field.
        for (int k = 0; k < (damage.offset == 14 ? 2 : 4); ++k) {
            bad[damage.offset + std::size_t(k)] = std::uint8_t(damage.value >> (8 * k));
        }
        EXPECT_FALSE(decodeIconBitmap(bad).has_value())
            << "offset " << damage.offset << " value " << damage.value;
    }
    // Cutting 9 bytes removes the whole 8-byte mask and one byte of the last colour row.
    EXPECT_FALSE(decodeIconBitmap(Bytes(good.begin(), good.end() - 9)).has_value()) << "colour rows cut";
    EXPECT_TRUE(decodeIconBitmap(Bytes(good.begin(), good.end() - 1)).has_value()) << "mask cut: opaque";
    const Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(isPngImage(png));
    // The PNG signature is recognised by isPngImage but is never decoded as a bitmap.
    EXPECT_FALSE(decodeIconBitmap(png).has_value());
}

TEST(IconImageTest, RandomInputStaysInBounds) {
    std::mt19937 random(7);
    // 5 x 3 at 4 bits: a 40-byte header and 64 bytes of palette, then 3 colour rows of 3 bytes
    // padded to 4 (12 bytes) and 3 mask rows of 1 byte padded to 4 (12 bytes).
    const Bytes seed =
        iconBitmap(5, 3, 4, std::vector<std::uint32_t>(16, 0x00808080), Bytes(12, 0x12), Bytes(12, 0xA0));
    for (int round = 0; round < 1000; ++round) {
        Bytes bytes = seed;
        for (int k = 0; k < 3; ++k) {
            // Offsets 0 to 55 fall in the header and the first four palette entries.
            bytes[random() % 56] = std::uint8_t(random());
        }
        // The length may drop to anything from empty to the full size.
        bytes.resize(random() % (bytes.size() + 1));
        if (const auto image = decodeIconBitmap(bytes)) {
            EXPECT_EQ(image->pixels.size(), std::size_t(image->width) * std::size_t(image->height));
        }
        // The same bytes go to the group parser, whose widths come from one byte, with 0 meaning
        // 256, and so can never pass 256.
        for (const auto &entry : parseIconGroup(bytes)) {
            EXPECT_LE(entry.width, 256);
        }
    }
}

} // namespace
} // namespace stelo::win32
