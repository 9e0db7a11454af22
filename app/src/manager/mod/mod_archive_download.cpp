#include "manager/mod/mod_archive_download.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "utils/http/file_download.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QFile>

namespace stelo {
QCoro::Task<bool> downloadModZip(QNetworkAccessManager *network, ModArchiveSource source,
                                 std::chrono::milliseconds inactivityTimeout) {
    if (source.url.isEmpty()) {
        co_return false;
    }
    const qint64 gameId = source.gameId;
    log.d(kModDownloadTag,
          LogMap{{QStringLiteral("_downloadModZip"), gameId}, {QStringLiteral("url"), source.url}});
    WindowsUtils::createDirectoryIfNotExists(modFolderName(gameId));
    const QString dir = modDownloadDir(gameId);
    const QString tmpPath = dir + QLatin1Char('/') + kModArchiveTmpName;

    FileDownloadOptions options;
    options.inactivityTimeout = inactivityTimeout;
    options.onProgress = [gameId](qint64 received, qint64 total) {
        if (total > 0) {
            log.v(kModDownloadTag, QStringLiteral("_downloadModZip %1, Progress\uFF1A%2%")
                                       .arg(gameId)
                                       .arg(progressPercent(received, total)));
        }
    };
    const FileDownloadResult result = co_await downloadToFile(network, QUrl(source.url), tmpPath, options);
    if (!result.ok) {
        log.w(kModDownloadTag, QStringLiteral("_downloadModZip %1 error").arg(gameId), result.error);
        co_return false;
    }
    if (source.md5 && !source.md5->isEmpty() && source.md5->compare(result.md5, Qt::CaseInsensitive) != 0) {
        QFile::remove(tmpPath);
        log.w(kModDownloadTag, QStringLiteral("_downloadModZip %1 error").arg(gameId),
              QStringLiteral("md5 %1 differs from the list's %2").arg(result.md5, *source.md5));
        co_return false;
    }
    log.d(kModDownloadTag, QStringLiteral("_downloadModZip %1 success").arg(gameId));
    QString error;
    if (!renameReplacing(tmpPath, dir + QLatin1Char('/') + kModArchiveName, &error)) {
        QFile::remove(tmpPath);
        log.w(kModDownloadTag, QStringLiteral("renameSync %1 error").arg(gameId), error);
        co_return false;
    }
    log.d(kModDownloadTag, QStringLiteral("_downloadModZip rename %1 success").arg(gameId));
    co_return true;
}

} // namespace stelo
