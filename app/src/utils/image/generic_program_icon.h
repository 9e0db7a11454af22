#pragma once

// The icon a program without an icon of its own gets, as Windows gives such a program its
// associated "application" icon: a plain window with a title bar, drawn here so that every game
// of the library has a picture.

#include <QImage>

namespace stelo {

// Associated icons are 32 pixels square.
inline constexpr int kGenericProgramIconSize = 32;

QImage genericProgramIcon();

} // namespace stelo
