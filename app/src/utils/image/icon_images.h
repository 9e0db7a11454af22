#pragma once

// Icon images between the platform layer's plain pixel form and Qt, and the decoder for the
// launcher icons the application stores (their top-down ICO layout is not one Qt can read).

#include "win32/icon_image.h"

#include <QByteArray>
#include <QImage>

namespace stelo {

QImage toQImage(const win32::ArgbImage &image);
win32::ArgbImage toArgbImage(const QImage &image);

// The image of a launcher icon file written by WindowsAPI::analyseExeIconWithIconType; a null
// image when the bytes are not such a file.
QImage decodeLauncherIcon(const QByteArray &icoBytes);

} // namespace stelo
