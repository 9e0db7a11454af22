#pragma once

// The log tags of the mod repository's parts, shared by the files each part spans.

#include <QString>

namespace stelo {

inline const QString kModRepoTag = QStringLiteral("Windows3DModRepo");
inline const QString kModFilesTag = QStringLiteral("Windows3DModRepo.Mod");
inline const QString kModDownloadTag = QStringLiteral("Windows3DModRepo.Download");
inline const QString kModConfigTag = QStringLiteral("Windows3DModRepo.GameConfig");
inline const QString kModDatabaseTag = QStringLiteral("Windows3DModRepo.Database");

} // namespace stelo
