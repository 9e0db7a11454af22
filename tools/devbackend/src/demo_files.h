#pragma once

// Writing the demo's files (the prefix, the sysroot) from the compiled-in demo folders.

#include <QByteArray>
#include <QString>

namespace stelo::devbackend {

// Throws std::runtime_error with the message.
[[noreturn]] void fail(const QString &message);

// Writes content to path, creating its folder and replacing a file of that name.
void writeDemoFile(const QString &path, const QByteArray &content);

// Copies every file under the resource folder source to the same relative path under root.
void copyResourceTree(const QString &source, const QString &root);

} // namespace stelo::devbackend
