/*
 * Turns a record's picture name into the URL an image element loads. Local files become file URLs,
 * and Windows paths are first mapped to host paths. Anything else is parsed as a web address.
 */
#include "ui/widget/image/picture_url.h"

#include "utils/windows/host_path.h"
#include "utils/windows/windows_utils.h"

namespace stelo {

bool isLocalPicture(const QString &picture) {
    return WindowsUtils::isValidWindowsDriver(picture) || picture.startsWith(QLatin1Char('/'));
}

QUrl pictureUrl(const QString &picture) {
    if (picture.isEmpty()) {
        return {};
    }
    if (!isLocalPicture(picture)) {
        return QUrl(picture);
    }
    return QUrl::fromLocalFile(WindowsUtils::isValidWindowsDriver(picture) ? hostPath(picture) : picture);
}

} // namespace stelo
