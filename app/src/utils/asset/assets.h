#pragma once

// The application's assets (app/assets) are compiled in; an asset is named by its path below
// the app folder, as "assets/vortia_list.json", and read like any file through this path.

#include <QString>

namespace stelo {

inline QString assetFilePath(const QString &assetPath) {
    return QStringLiteral(":/") + assetPath;
}

} // namespace stelo
