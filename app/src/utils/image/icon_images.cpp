/*
 * Converts icon images between the platform layer's flat row-major ARGB pixel vector and QImage,
 * one scanline at a time, and turns stored launcher icon bytes into a QImage through the platform
 * ICO decoder.
 */
#include "utils/image/icon_images.h"

#include "win32/ico_file.h"

namespace stelo {

QImage toQImage(const win32::ArgbImage &image) {
    QImage result(image.width, image.height, QImage::Format_ARGB32);
    // Zero or unallocatable dimensions give a null image, so nothing is copied into it.
    if (result.isNull()) {
        return {};
    }
    for (int y = 0; y < image.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        // Row y starts at y times width in the flat vector; the ptrdiff_t cast keeps that product
        // out of int arithmetic.
        std::copy_n(image.pixels.begin() + std::ptrdiff_t(y) * image.width, image.width, line);
    }
    return result;
}

win32::ArgbImage toArgbImage(const QImage &image) {
    // Converting first makes every scanline hold QRgb words, whatever format the input had.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    win32::ArgbImage result{argb.width(), argb.height(), {}};
    result.pixels.reserve(std::size_t(argb.width()) * std::size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        result.pixels.insert(result.pixels.end(), line, line + argb.width());
    }
    return result;
}

QImage decodeLauncherIcon(const QByteArray &icoBytes) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(icoBytes.constData()),
                                              std::size_t(icoBytes.size()));
    const auto image = win32::decodeIcoFile(bytes);
    return image ? toQImage(*image) : QImage();
}

} // namespace stelo
