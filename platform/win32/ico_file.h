#pragma once

// Single-image ICO files in the layout the application stores launcher icons in: one directory
// entry, a BITMAPINFOHEADER with a negative (top-down) doubled height, the colour rows, then the
// 1-bit mask rows. Common ICO readers expect bottom-up rows, so the application reads these files
// back with decodeIcoFile.

#include "win32/icon_image.h"
#include "win32/output_buffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stelo::win32 {

// A bitmap as the Windows BITMAP record and GetBitmapBits describe it: rows from top to bottom,
// widthBytes apart.
struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t widthBytes = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 0;
    std::vector<std::uint8_t> bits;
};

// An icon as GetIconInfo hands it out: the colour bitmap and the 1-bit mask (set = transparent).
struct IconBitmaps {
    Bitmap color;
    Bitmap mask;
};

// The icon of an image: a 32-bit colour bitmap (BGRA) and a mask set where alpha is 0, its rows
// WORD-aligned as a device bitmap's are.
IconBitmaps iconBitmapsFromImage(const ArgbImage &image);

// True when both records are consistent, their bits are all there, the mask has 1 bit per pixel
// and both have the same size.
bool isReadableIcon(const IconBitmaps &icon);

// The bytes one bitmap takes in the file: widthBytes rounded up to a multiple of 4, times height.
std::uint32_t numBitmapBytes(const Bitmap &bitmap);

// The 6-byte header, the 16-byte directory entry and the 40-byte BITMAPINFOHEADER.
void writeIcoHeaders(OutputBuffer &out, const IconBitmaps &icon);

// The bitmap's rows, each padded with zeros to a multiple of 4 bytes: numBitmapBytes in all.
void writeBitmapRows(OutputBuffer &out, const Bitmap &bitmap);

// The first image of an ICO file stored as a bitmap; nothing for a malformed file.
std::optional<ArgbImage> decodeIcoFile(std::span<const std::uint8_t> data);

} // namespace stelo::win32
