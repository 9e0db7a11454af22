/*
 * Converts an ARGB image to the color and mask bitmaps of an icon, and checks such bitmaps for
 * sane sizes. It writes the headers and 4-byte-padded rows of a one-image ICO file. It also
 * decodes the first image of an ICO file through decodeIconBitmap. Both headers record
 * numBitmapBytes of color plus mask as the image size.
 */
#include "win32/ico_file.h"

#include "win32/le_bytes.h"

#include <algorithm>

namespace stelo::win32 {
namespace {

// The 6-byte file header plus one 16-byte directory entry make 22, so the image data starts at
// byte 22.
constexpr std::uint32_t kImageOffset = 22;
constexpr std::size_t kIcoHeaderSize = 6;
constexpr std::size_t kIcoEntrySize = 16;

std::uint32_t alignedRowBytes(const Bitmap &bitmap) {
    // Rounds up to a multiple of 4: 6 bytes become 8.
    return (static_cast<std::uint32_t>(bitmap.widthBytes) + 3) / 4 * 4;
}

} // namespace

IconBitmaps iconBitmapsFromImage(const ArgbImage &image) {
    IconBitmaps icon;
    Bitmap &color = icon.color;
    color.width = image.width;
    color.height = image.height;
    color.widthBytes = image.width * 4;
    color.bitsPerPixel = 32;
    color.bits.reserve(static_cast<std::size_t>(color.widthBytes) * static_cast<std::size_t>(image.height));
    for (std::uint32_t argb : image.pixels) {
        // The low byte goes first, so 0xAARRGGBB is stored as B, G, R, A.
        for (int shift : {0, 8, 16, 24}) {
            color.bits.push_back(static_cast<std::uint8_t>(argb >> shift));
        }
    }

    Bitmap &mask = icon.mask;
    mask.width = image.width;
    mask.height = image.height;
    // The mask has one bit per pixel, with rows rounded up to 2 bytes: a width of 20 needs 3 bytes
    // and gets 4.
    mask.widthBytes = (image.width + 15) / 16 * 2;
    mask.bitsPerPixel = 1;
    mask.bits.assign(static_cast<std::size_t>(mask.widthBytes) * static_cast<std::size_t>(image.height), 0);
    // Expects pixels to hold width times height values. A set bit marks a pixel with alpha 0, and
    // the leftmost pixel of each byte is 0x80.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if ((image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] >> 24) == 0) {
                mask.bits[std::size_t(y) * std::size_t(mask.widthBytes) + std::size_t(x) / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return icon;
}

namespace {

bool isReadableBitmap(const Bitmap &bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kMaxIconSide ||
        bitmap.height > kMaxIconSide || bitmap.planes == 0 || bitmap.bitsPerPixel == 0 ||
        bitmap.bitsPerPixel > 32) {
        return false;
    }
    const auto width = static_cast<std::size_t>(bitmap.width);
    // For a width of 10 at 24 bits, a row needs 30 bytes, so widthBytes values of 30 to 33 pass.
    const std::size_t minimumRow = (width * bitmap.bitsPerPixel + 7) / 8;
    // Device rows are padded to 2 bytes, DIB rows to 4: never more than 3 bytes of padding.
    return static_cast<std::size_t>(bitmap.widthBytes) >= minimumRow &&
           static_cast<std::size_t>(bitmap.widthBytes) <= minimumRow + 3 &&
           bitmap.bits.size() >=
               static_cast<std::size_t>(bitmap.widthBytes) * static_cast<std::size_t>(bitmap.height);
}

} // namespace

bool isReadableIcon(const IconBitmaps &icon) {
    return isReadableBitmap(icon.color) && isReadableBitmap(icon.mask) && icon.mask.bitsPerPixel == 1 &&
           icon.mask.width == icon.color.width && icon.mask.height == icon.color.height;
}

std::uint32_t numBitmapBytes(const Bitmap &bitmap) {
    return alignedRowBytes(bitmap) * static_cast<std::uint32_t>(bitmap.height);
}

void writeIcoHeaders(OutputBuffer &out, const IconBitmaps &icon) {
    const std::uint32_t imageBytes = numBitmapBytes(icon.color) + numBitmapBytes(icon.mask);
    out.writeUint16(0);
    out.writeUint16(1);
    out.writeUint16(1);

    out.writeByte(static_cast<std::uint32_t>(icon.mask.width));
    out.writeByte(static_cast<std::uint32_t>(icon.mask.height));
    out.writeByte(0);
    out.writeByte(0);
    out.writeUint16(icon.color.planes);
    out.writeUint16(icon.color.bitsPerPixel);
    out.writeUint32(imageBytes + kBitmapInfoHeaderSize);
    out.writeUint32(kImageOffset);

    out.writeUint32(kBitmapInfoHeaderSize);
    out.writeUint32(static_cast<std::uint32_t>(icon.color.width));
    // The height is doubled to cover both the color rows and the mask rows. A negative DIB height
    // marks rows stored top-down.
    out.writeUint32(static_cast<std::uint32_t>(-2 * icon.color.height));
    out.writeUint16(icon.color.planes);
    out.writeUint16(icon.color.bitsPerPixel);
    out.writeUint32(0);
    out.writeUint32(imageBytes);
    // The two resolutions and two color counts that end the header are left zero.
    for (int field = 0; field < 4; ++field) {
        out.writeUint32(0);
    }
}

void writeBitmapRows(OutputBuffer &out, const Bitmap &bitmap) {
    const auto rowBytes = static_cast<std::size_t>(bitmap.widthBytes);
    std::vector<std::uint8_t> rows(numBitmapBytes(bitmap), 0);
    const std::size_t stride = alignedRowBytes(bitmap);
    // Each row goes to a 4-byte stride with zeroed padding: widthBytes 6 and height 2 give 16
    // bytes, with rows at 0 and 8. Rows past the end of bits stay zero.
    for (std::size_t y = 0; y < static_cast<std::size_t>(bitmap.height); ++y) {
        const std::size_t from = y * rowBytes;
        if (from >= bitmap.bits.size()) {
            break;
        }
        const std::size_t count = std::min(rowBytes, bitmap.bits.size() - from);
        std::copy_n(bitmap.bits.begin() + std::ptrdiff_t(from), count,
                    rows.begin() + std::ptrdiff_t(y * stride));
    }
    out.writeBytes(rows);
}

std::optional<ArgbImage> decodeIcoFile(std::span<const std::uint8_t> data) {
    if (data.size() < kIcoHeaderSize + kIcoEntrySize || readLe16(data, 0) != 0 || readLe16(data, 2) != 1 ||
        readLe16(data, 4) == 0) {
        return std::nullopt;
    }
    // Only the first directory entry is read: its size at byte 14 and its offset at byte 18.
    const std::uint32_t size = readLe32(data, kIcoHeaderSize + 8);
    const std::uint32_t offset = readLe32(data, kIcoHeaderSize + 12);
    // The check uses subtraction so that offset plus size cannot overflow: 100 bytes with offset
    // 90 and size 20 is refused.
    if (offset > data.size() || size > data.size() - offset) {
        return std::nullopt;
    }
    return decodeIconBitmap(data.subspan(offset, size));
}

} // namespace stelo::win32
