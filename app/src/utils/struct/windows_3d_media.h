#pragma once

// One video of the local video library, stored in the Windows3DMedia table of the local
// database, and the two enumerations that belong to it.

#include "utils/struct/record_id.h"

#include <QString>

#include <optional>
#include <utility>

namespace stelo {

// How the two pictures of a side-by-side 3D frame share it. Stored by ordinal.
enum class Win3dMediaSplice {
    half, // each eye's picture is squeezed to half the frame's width
    full, // each eye's picture keeps its full width
};

// The kinds of video shader; never stored.
enum class WindowsVideoType {
    common,
    vr,
};

// "Win3dMediaSplice.half", "Win3dMediaSplice.full".
QString toString(Win3dMediaSplice splice);
// "WindowsVideoType.common", "WindowsVideoType.vr".
QString toString(WindowsVideoType type);
// The value with that ordinal; absent for any number that names none.
std::optional<Win3dMediaSplice> win3dMediaSpliceFromOrdinal(qint64 ordinal);

struct Windows3DMedia {
    Windows3DMedia() = default;
    Windows3DMedia(QString name, QString path, qint64 fileSize, qint64 addTimestamp)
        : name(std::move(name))
        , path(std::move(path))
        , fileSize(fileSize)
        , addTimestamp(addTimestamp) {}

    bool operator==(const Windows3DMedia &) const = default;

    qint64 id = kAutoIncrementId;
    QString name;
    QString path;
    qint64 fileSize = 0;
    std::optional<bool> is3D;
    std::optional<qint64> videoLength;
    std::optional<QString> videoThumbnailPath;
    std::optional<qint64> videoWidth;
    std::optional<qint64> videoHeight;
    // Milliseconds since the epoch.
    qint64 addTimestamp = 0;
    std::optional<Win3dMediaSplice> spliceType;
    std::optional<QString> encodeFormat;
};

} // namespace stelo
