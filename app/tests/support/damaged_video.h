#pragma once

// A small QuickTime file whose edit list claims some 2.7 billion entries: MediaInfo reads on
// through it for ever while its memory grows, as it does on such files from the wild.

#include "support/temp_prefix.h"
#include "support/test_clips.h"

#include <QString>

namespace stelo::test {

// Writes the file at path (a ".mov"); "" when ffmpeg failed.
inline QString makeEndlessEditListVideo(const QString &path) {
    if (makeVideo(path, QStringLiteral("testsrc=s=160x90"), 1.0, 25).isEmpty()) {
        return {};
    }
    QByteArray bytes = readFileAt(path);
    // The box: size, "elst", version and flags, then the count of entries.
    const qsizetype box = bytes.indexOf("elst");
    if (box < 0 || box + 12 > bytes.size()) {
        return {};
    }
    bytes.replace(box + 8, 4, QByteArray::fromHex("a4000001"));
    return writeFileAt(path, bytes);
}

} // namespace stelo::test
