#pragma once

// The outcome of the mod operations. The numbers are fixed: they travel as the error code of the
// installation report.

#include <QString>

namespace stelo {

enum class ModResultEnum {
    success = 0,
    jsonLoadFailed = 1,
    modDownloadFailed = 2,
    modInstallFailed = 3,
    networkError = 6,
};

inline int modResultNumber(ModResultEnum result) {
    return static_cast<int>(result);
}

// "ModResultEnum.success" and the like.
inline QString toText(ModResultEnum result) {
    switch (result) {
    case ModResultEnum::success:
        return QStringLiteral("ModResultEnum.success");
    case ModResultEnum::jsonLoadFailed:
        return QStringLiteral("ModResultEnum.jsonLoadFailed");
    case ModResultEnum::modDownloadFailed:
        return QStringLiteral("ModResultEnum.modDownloadFailed");
    case ModResultEnum::modInstallFailed:
        return QStringLiteral("ModResultEnum.modInstallFailed");
    case ModResultEnum::networkError:
        return QStringLiteral("ModResultEnum.networkError");
    }
    return QStringLiteral("ModResultEnum.unknown");
}

} // namespace stelo
