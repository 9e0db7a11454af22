#pragma once

// Records name their pictures in three ways: a Windows path (a launcher's own cache), an absolute
// host path (a file this application keeps) or a web address. An image element needs a URL for
// each, and a bare path would be read as a resource of the application.

#include <QString>
#include <QUrl>

namespace stelo {

// True when picture names a file on this machine rather than a web address.
bool isLocalPicture(const QString &picture);
// The URL an image element loads picture from; empty for an empty picture.
QUrl pictureUrl(const QString &picture);

} // namespace stelo
