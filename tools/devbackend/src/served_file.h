#pragma once

// Files the backend serves by a name taken from the request's address: the name is checked to be
// a plain file name before it is joined to the folder that holds such files.

#include <QByteArray>
#include <QHttpServerResponse>
#include <QString>

namespace stelo::devbackend {

// Letters, digits, "_", "." and "-", not starting with ".".
bool isPlainFileName(const QString &name);

// The file at path with that MIME type, or 404 when it cannot be read.
QHttpServerResponse servedFile(const QString &path, const QByteArray &mimeType);

} // namespace stelo::devbackend
