#pragma once

// Downloading a game's mod archive into its mod download folder. The archive carries a DLL the
// game loads, so when the mod list names its MD5 a download that does not match is thrown away.
// An earlier archive is replaced only by a complete, checked download.

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <optional>

namespace stelo {

struct ModArchiveSource {
    qint64 gameId = 0;
    QString url;
    // Hex MD5 from the mod list; compared without regard to case. Nothing or "" skips the check.
    std::optional<QString> md5;
};

// Downloads to "mod.tmp" and renames it to "mod"; true when the archive is in place.
QCoro::Task<bool> downloadModZip(QNetworkAccessManager *network, ModArchiveSource source,
                                 std::chrono::milliseconds inactivityTimeout);

} // namespace stelo
