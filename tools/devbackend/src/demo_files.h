#pragma once

// Writing the demo's files (the prefix, the sysroot) from the compiled-in demo folders.

#include <QByteArray>
#include <QString>

namespace stelo::devbackend {

// Throws std::runtime_error with the message.
[[noreturn]] void fail(const QString &message);

// Writes content to path, creating its folder and replacing a file of that name. The file
// appears whole or not at all.
void writeDemoFile(const QString &path, const QByteArray &content);

// Copies one file (a compiled-in one, say) to target, creating its folder.
void copyDemoFile(const QString &source, const QString &target);

// Copies every file under the resource folder source to the same relative path under root.
void copyResourceTree(const QString &source, const QString &root);

// Copies source to the Windows name below folder unless a file of that name is there, the name
// matched against what is on disk as Windows matches it (so no "DXGI.DLL" gets a "dxgi.dll"
// twin). Returns whether it copied.
bool copyDemoFileIfMissing(const QString &source, const QString &folder, const QString &windowsName);

// copyDemoFileIfMissing for every file under the resource folder source, at the same relative
// name below root: what a user or Wine wrote there is kept.
void copyMissingResourceTree(const QString &source, const QString &root);

} // namespace stelo::devbackend
