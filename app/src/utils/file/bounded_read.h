#pragma once

// Files that come from outside (launcher manifests, game lists) are read whole, so their size is
// checked first: a damaged or hostile file of gigabytes must not stall the scan or exhaust memory.

#include <QByteArray>
#include <QString>

#include <optional>

namespace stelo {

// The file's bytes, or nothing when it cannot be opened or is larger than maxBytes; the reason
// goes to *error when given.
std::optional<QByteArray> readFileBounded(const QString &path, qint64 maxBytes, QString *error = nullptr);

} // namespace stelo
