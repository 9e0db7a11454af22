#pragma once

// The hash by which we know our own bytes again in a folder that belongs to the user.

#include <QString>

#include <optional>

namespace stelo {

// The SHA-256 of the file's bytes (hex), nothing when it cannot be read.
std::optional<QString> fileSha256(const QString &path);

} // namespace stelo
