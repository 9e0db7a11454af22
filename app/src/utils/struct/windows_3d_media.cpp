#include "utils/struct/windows_3d_media.h"

namespace stelo {

QString toString(Win3dMediaSplice splice) {
    switch (splice) {
    case Win3dMediaSplice::half:
        return QStringLiteral("Win3dMediaSplice.half");
    case Win3dMediaSplice::full:
        return QStringLiteral("Win3dMediaSplice.full");
    }
    return {};
}

QString toString(WindowsVideoType type) {
    switch (type) {
    case WindowsVideoType::common:
        return QStringLiteral("WindowsVideoType.common");
    case WindowsVideoType::vr:
        return QStringLiteral("WindowsVideoType.vr");
    }
    return {};
}

std::optional<Win3dMediaSplice> win3dMediaSpliceFromOrdinal(qint64 ordinal) {
    switch (ordinal) {
    case 0:
        return Win3dMediaSplice::half;
    case 1:
        return Win3dMediaSplice::full;
    default:
        return std::nullopt;
    }
}

} // namespace stelo
