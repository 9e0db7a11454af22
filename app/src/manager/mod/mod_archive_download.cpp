/*
 * Downloads one game's mod archive into its download folder as a temporary file. When the list
 * gives an MD5, it checks the file against it. It then awaits a computation that renames the
 * temporary file onto the archive name while holding the mod files lock. Any failure ends the
 * coroutine with false, and the earlier archive is left at its name.
 */
#include "manager/mod/mod_archive_download.h"

#include "manager/mod/mod_files_lock.h"
#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "utils/async/compute.h"
#include "utils/http/file_download.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QFile>

namespace stelo {
namespace {

// The download folder and the temporary file to be moved into it under kModArchiveName.
struct ArchiveRename {
    QString downloadDir;
    QString from;
};

// A placing or removal that finds the archive unreadable deletes the file it read: the new one
// goes to its name only between their reads, under their lock. "" when it is in place.
QString renameUnderLock(const ArchiveRename &rename) {
    const ModFilesLock lock(rename.downloadDir);
    // Preset so that a lock that cannot be taken still reports a cause; renameReplacing may
    // overwrite it.
    QString error = QStringLiteral("the mod files lock cannot be taken");
    if (lock.held() &&
        renameReplacing(rename.from, rename.downloadDir + QLatin1Char('/') + kModArchiveName, &error)) {
        return {};
    }
    // On any failure the checked download is deleted rather than left beside the archive.
    QFile::remove(rename.from);
    // The caller reads "" as success, so a failed rename that gave no text must still return one.
    return error.isEmpty() ? QStringLiteral("rename failed") : error;
}

} // namespace

QCoro::Task<bool> downloadModZip(QNetworkAccessManager *network, ModArchiveSource source,
                                 std::chrono::milliseconds inactivityTimeout) {
    // With no url there is nothing to fetch; the existing archive is left alone.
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
        // A server that sends no length reports total as 0 or less, so no progress is logged.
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
    // An absent or empty MD5 skips the check. The comparison ignores case, so an upper-case digest
    // from the list matches the lower-case hex from the download.
    if (source.md5 && !source.md5->isEmpty() && source.md5->compare(result.md5, Qt::CaseInsensitive) != 0) {
        QFile::remove(tmpPath);
        log.w(kModDownloadTag, QStringLiteral("_downloadModZip %1 error").arg(gameId),
              QStringLiteral("md5 %1 differs from the list's %2").arg(result.md5, *source.md5));
        co_return false;
    }
    log.d(kModDownloadTag, QStringLiteral("_downloadModZip %1 success").arg(gameId));
    // Named, not temporaries: g++ 12 destroys a class temporary of a co_await operand twice.
    ArchiveRename rename{dir, tmpPath};
    QString worker = sameLogAsCaller();
    const QString error = co_await _compute(&renameUnderLock, std::move(rename), std::move(worker));
    // renameUnderLock has already removed the temporary file by this point.
    if (!error.isEmpty()) {
        log.w(kModDownloadTag, QStringLiteral("renameSync %1 error").arg(gameId), error);
        co_return false;
    }
    log.d(kModDownloadTag, QStringLiteral("_downloadModZip rename %1 success").arg(gameId));
    co_return true;
}

} // namespace stelo
