#pragma once

// Files that come from outside (launcher lists, manifests, game lists) are read whole, so they
// are bounded first: a FIFO, a device or a damaged or hostile file of gigabytes must not stall
// the scan or exhaust memory. The file is opened without blocking and read only when it is a
// regular file no larger than the limit.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace stelo {

// The file's bytes, or nothing when it cannot be opened, is not a regular file or is larger than
// maxBytes; the reason goes to *error when given.
std::optional<QByteArray> readFileBounded(const QString &path, qint64 maxBytes, QString *error = nullptr);

// The file opened for reading when it is a regular file, -1 with the reason in *error otherwise.
// It is opened without blocking, so a FIFO or a device standing at the path never holds the
// caller; the caller closes the descriptor.
int openRegularFile(const QString &path, QString *error = nullptr);
// The same, opened into file, which closes it; false with the reason in *error otherwise.
bool openRegularFile(QFile &file, const QString &path, QString *error = nullptr);

} // namespace stelo
