#pragma once

// Text and QML forms of a video record: one line per record in the library's log, and the map the
// pages and the player page read.

#include "utils/struct/windows_3d_media.h"

#include <QString>
#include <QVariantMap>

namespace stelo {

class Windows3DMediaExt {
public:
    // "id:<id> path:<path> videoThumbnailPath:<path> is3D:<bool>, videoSize=<w>x<h>", absent values
    // as "null".
    static QString printToString(const Windows3DMedia &media);

    // Every field under its own name; an absent optional field has no key, spliceType is "half" or
    // "full".
    static QVariantMap toVariantMap(const Windows3DMedia &media);
};

} // namespace stelo
