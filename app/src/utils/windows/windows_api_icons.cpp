/*
 * Turns a program's icon into ICO bytes. The executable's icon is read at 256 pixels, decoded as
 * PNG or as a bitmap, and scaled to size. It is then split into color and mask bitmaps, which
 * getIconBytes writes as headers, color rows and mask rows. When the program has no icon group, an
 * existing file gets the generic program icon instead, and the returned flag reports that
 * fallback.
 */
#include "utils/image/generic_program_icon.h"
#include "utils/image/icon_images.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_api_log_tag.h"

#include "win32/exe_icon.h"
#include "win32/ico_file.h"
#include "win32/output_buffer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace stelo {
namespace {

constexpr int kIconSize = 256;
// This is only a warning threshold in getIconBytes: larger masks are logged but still written.
constexpr int kMaxIcoSide = 256;

QImage decodePng(const std::vector<std::uint8_t> &png) {
    QByteArray bytes(reinterpret_cast<const char *>(png.data()), qsizetype(png.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    // The size comes from the PNG header before any pixels are decoded, so an invalid or oversized
    // image is refused without decoding it, and a refusal gives a null QImage.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > win32::kMaxIconSide || size.height() > win32::kMaxIconSide) {
        return {};
    }
    return reader.read();
}

QImage decodeIconImage(const std::vector<std::uint8_t> &image) {
    if (win32::isPngImage(image)) {
        return decodePng(image);
    }
    // Anything that is not PNG goes through the bitmap decoder; a failed decode gives a null
    // QImage, which extractIcon turns into empty bitmaps.
    const auto bitmap = win32::decodeIconBitmap(image);
    return bitmap ? toQImage(*bitmap) : QImage();
}

// The stand-in for extracting a sized icon from a Windows executable: the best image of its first
// icon group, scaled to size × size. Nothing when the file has no icon group; empty bitmaps when
// the group's image cannot be read.
std::optional<win32::IconBitmaps> extractIcon(const QString &exePath, int size) {
    const win32::ExeIcon exeIcon = win32::readExeIcon(QFile::encodeName(exePath).toStdString(), size);
    if (!exeIcon.hasIconGroup) {
        return std::nullopt;
    }
    QImage image = decodeIconImage(exeIcon.image);
    if (image.isNull()) {
        return win32::IconBitmaps{};
    }
    if (image.width() != size || image.height() != size) {
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return win32::iconBitmapsFromImage(toArgbImage(image));
}

} // namespace

Pair<QByteArray, bool> WindowsAPI::analyseExeIconWithIconType(const QString &exePath) {
    const auto icon = extractIcon(exePath, kIconSize);
    // The flag is false only when the executable's own icon group was used.
    if (icon) {
        return {getIconBytes(*icon), false};
    }
    // An existing program without an icon group gets the icon its file type is associated with.
    if (!QFileInfo(exePath).isFile()) {
        log.w(kWindowsApiTag, QStringLiteral("analyseAndSaveExeIcon failed ") + exePath);
        return {QByteArray(), true};
    }
    return {getIconBytes(win32::iconBitmapsFromImage(toArgbImage(genericProgramIcon()))), true};
}

QByteArray WindowsAPI::getIconBytes(const win32::IconBitmaps &icon) {
    win32::OutputBuffer out;
    // An icon that fails this check has nothing written to the buffer.
    if (win32::isReadableIcon(icon)) {
        const win32::Bitmap &color = icon.color;
        const win32::Bitmap &mask = icon.mask;
        const quint32 colorBytes = _numBitmapBytes(color);
        const quint32 maskBytes = _numBitmapBytes(mask);
        log.d(kWindowsApiTag, QStringLiteral("getIconBytes mask= 1 w=%1 h=%2 %3 %4")
                                  .arg(mask.width)
                                  .arg(mask.height)
                                  .arg(maskBytes)
                                  .arg(colorBytes));
        if (mask.width > kMaxIcoSide || mask.height > kMaxIcoSide) {
            log.w(kWindowsApiTag, "ICO and CUR support only sizes until 256");
        }
        // The order sets the file layout: headers, then the color rows, then the mask rows.
        win32::writeIcoHeaders(out, icon);
        log.v(kWindowsApiTag, "getIconBytes info header ok");
        win32::writeBitmapRows(out, color);
        log.v(kWindowsApiTag, "getIconBytes color ok");
        win32::writeBitmapRows(out, mask);
        log.v(kWindowsApiTag, "getIconBytes mask ok");
        log.v(kWindowsApiTag, "getIconBytes free bmp ok ");
    }
    log.d(kWindowsApiTag, "getIconBytes finish ");
    const auto bytes = out.getBytes();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

quint32 WindowsAPI::_numBitmapBytes(const win32::Bitmap &bitmap) {
    return win32::numBitmapBytes(bitmap);
}

} // namespace stelo
