#include "manager/mod/game_config_files.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "utils/async/compute.h"
#include "utils/file/resolve_inside.h"
#include "utils/http/file_download.h"
#include "utils/log/fe_log.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace stelo {
namespace {

constexpr qint64 kCopyChunk = 256 * 1024;

QString textOf(const std::optional<qint64> &value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

QString names(const QList<GamePair> &pairs) {
    QStringList list;
    for (const GamePair &pair : pairs) {
        list.append(pair.first.gameName);
    }
    return list.join(QStringLiteral(", "));
}

QString copyReplacing(const QString &source, const QString &destination) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return in.errorString();
    }
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        return out.errorString();
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty() && in.error() != QFile::NoError) {
            return in.errorString();
        }
        if (out.write(chunk) != chunk.size()) {
            return out.errorString();
        }
    }
    return out.commit() ? QString() : out.errorString();
}

// Beside the stored copy "<store>": the user's own file that the first copy replaced, and the
// record of that first copy (its destination and whether a file of the user's was there).
QString keptPath(const QString &store) {
    return store + QStringLiteral(".user");
}

QString recordPath(const QString &store) {
    return store + QStringLiteral(".user.json");
}

QString writeRecord(const QString &store, const QString &destination, bool kept) {
    QSaveFile record(recordPath(store));
    if (!record.open(QIODevice::WriteOnly)) {
        return record.errorString();
    }
    const QJsonObject json{{QStringLiteral("destination"), destination}, {QStringLiteral("kept"), kept}};
    record.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    return record.commit() ? QString() : record.errorString();
}

// Keeps the file at destination aside unless an earlier copy did (its record exists); "" when
// done. The record is written only after the kept file is complete.
QString keepUsersFile(const QString &store, const QString &destination) {
    if (QFileInfo::exists(recordPath(store))) {
        return {};
    }
    const bool existed = QFileInfo(destination).isFile();
    if (existed) {
        const QString error = copyReplacing(destination, keptPath(store));
        if (!error.isEmpty()) {
            return error;
        }
    }
    return writeRecord(store, destination, existed);
}

// Puts the kept file back and forgets it; "" when done or there is nothing to put back.
QString restoreUsersFile(const QString &store) {
    QFile file(recordPath(store));
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QString destination = record.value(QStringLiteral("destination")).toString();
    if (record.value(QStringLiteral("kept")).toBool()) {
        if (destination.isEmpty()) {
            return QStringLiteral("unreadable record %1").arg(recordPath(store));
        }
        const QString error = copyReplacing(keptPath(store), destination);
        if (!error.isEmpty()) {
            return error;
        }
        QFile::remove(keptPath(store));
    }
    return file.remove() ? QString() : file.errorString();
}

QStringList restoreUserConfigTexts(const QStringList &stores) {
    QStringList failed;
    for (const QString &store : stores) {
        const QString error = restoreUsersFile(store);
        if (!error.isEmpty()) {
            log.w(kModConfigTag, QStringLiteral("restore user's gameConfig %1 error").arg(keptPath(store)),
                  error);
            failed.append(store);
        }
    }
    return failed;
}

// The code of one pair's checks, with their log lines; 0 queues the copy.
qint64 checkCopy(const SteloGameDao &row, const std::optional<QString> &store,
                 const std::optional<QString> &destination) {
    if (!store || store->isEmpty() || !destination || destination->isEmpty()) {
        return configNoPath;
    }
    if (!QFileInfo(*store).isFile()) {
        log.w(kModRepoTag, QStringLiteral("copyGameConfigFiles for %1 configFileDownloadFailed, %2")
                               .arg(row.gameName, *store));
        return configFileDownloadFailed;
    }
    const QString parent = QFileInfo(*destination).path();
    if (!QFileInfo(parent).isDir()) {
        log.w(kModRepoTag,
              QStringLiteral("copyGameConfigFiles for %1 missingDestDir, %2").arg(row.gameName, parent));
        return configMissingDestDir;
    }
    log.v(kModRepoTag, QStringLiteral("to copy %1 to %2").arg(*store, *destination));
    return configCopied;
}

} // namespace

std::optional<QString> configBaseFolder(std::optional<qint64> pathType,
                                        const std::optional<QString> &installPath) {
    if (!pathType) {
        return std::nullopt;
    }
    switch (*pathType) {
    case 1:
        return installPath;
    case 2:
        return WindowsAPI::getAppDataLocalPath();
    case 3:
        return WindowsAPI::getAppDataRoamingPath();
    case 4:
        return WindowsAPI::getDocumentsPath();
    case 5:
        return WindowsAPI::getAppDataLocalLowPath();
    case 6:
        return WindowsAPI::getCurrentUserPath();
    case 7:
        return WindowsAPI::getSystemDiskPath();
    default:
        return std::nullopt;
    }
}

std::optional<QString> gameConfigDestFilePath(const GamePair &pair) {
    const SteloGameDao &row = pair.first;
    const std::optional<QString> base = configBaseFolder(row.configPathType, pair.second.installPath);
    if (!base || base->isEmpty() || !row.configRelativePath || row.configRelativePath->isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QString> destination = resolveWindowsName(*base, *row.configRelativePath);
    if (!destination || *destination == *base) {
        return std::nullopt;
    }
    return destination;
}

std::optional<QString> gameConfigStorePath(const SteloGameDao &row) {
    if (!row.configRelativePath) {
        return std::nullopt;
    }
    const QString fileName = row.configRelativePath->section(QLatin1Char('/'), -1);
    const QString folderName =
        QStringLiteral("%1_%2").arg(row.platformType).arg(row.platformGameId.value_or(QString()));
    if (!isPlainName(fileName) || !row.platformGameId || !isPlainName(*row.platformGameId)) {
        return std::nullopt;
    }
    const QString subFolder = modFolderName(row.gameId) + QLatin1Char('/') + folderName;
    WindowsUtils::createDirectoryIfNotExists(subFolder);
    return WindowsUtils::getOwnDataDir(subFolder) + QLatin1Char('/') + fileName;
}

QCoro::Task<bool> downloadConfig(QNetworkAccessManager *network, SteloGameDao row, QString md5,
                                 std::chrono::milliseconds inactivityTimeout) {
    log.d(kModConfigTag, QStringLiteral("_downloadGameConfigFileForMod, %1 %2 version %3")
                             .arg(row.gameName)
                             .arg(row.gameId)
                             .arg(textOf(row.configVersion)));
    if (!row.configUrl) {
        co_return true;
    }
    const std::optional<QString> store = gameConfigStorePath(row);
    if (row.configUrl->isEmpty() || !store) {
        co_return false;
    }
    const QString tmpPath = *store + QStringLiteral(".tmp");
    log.d(
        kModConfigTag,
        QStringLiteral("to _downloadGameConfigFileForGame %1, tmpStorePath = %2").arg(row.gameName, tmpPath));
    FileDownloadOptions options;
    options.inactivityTimeout = inactivityTimeout;
    options.onProgress = [name = row.gameName](qint64 received, qint64 total) {
        if (total > 0) {
            log.d(kModConfigTag, QStringLiteral("_downloadGameConfigFileForGame %1, Progress\uFF1A%2%")
                                     .arg(name, progressPercent(received, total)));
        }
    };
    const FileDownloadResult result =
        co_await downloadToFile(network, QUrl(*row.configUrl), tmpPath, options);
    if (!result.ok) {
        log.w(kModConfigTag,
              QStringLiteral("_downloadGameConfigFileForGame %1 error, tmpStorePath = %2")
                  .arg(row.gameName, tmpPath),
              result.error);
        co_return false;
    }
    if (!md5.isEmpty() && md5.compare(result.md5, Qt::CaseInsensitive) != 0) {
        QFile::remove(tmpPath);
        log.w(kModConfigTag,
              QStringLiteral("_downloadGameConfigFileForGame %1 error, tmpStorePath = %2")
                  .arg(row.gameName, tmpPath),
              QStringLiteral("md5 %1 differs from the list's %2").arg(result.md5, md5));
        co_return false;
    }
    QString error;
    if (!renameReplacing(tmpPath, *store, &error)) {
        QFile::remove(tmpPath);
        log.w(kModConfigTag, QStringLiteral("renameSync error"), error);
        co_return false;
    }
    log.d(kModConfigTag, QStringLiteral("_downloadGameConfigFileForGame %1 success, storePath = %2 ")
                             .arg(row.gameName, *store));
    co_return true;
}

QStringList copyGameConfigTexts(const QStringList &copies) {
    QStringList failed;
    for (const QString &text : copies) {
        const QString source = text.section(kConfigCopySeparator, 0, 0);
        const QString destination = text.section(kConfigCopySeparator, 1);
        QString error = keepUsersFile(source, destination);
        if (error.isEmpty()) {
            error = copyReplacing(source, destination);
        }
        if (!error.isEmpty()) {
            log.w(kModConfigTag, QStringLiteral("copy gameConfig %1 to %2 error").arg(source, destination),
                  error);
            failed.append(text);
        }
    }
    return failed;
}

QCoro::Task<QList<GamePair>> copyGameConfigFiles(QList<GamePair> pairs) {
    log.d(kModConfigTag, QStringLiteral("copyGameConfigFiles for ") + names(pairs));
    if (pairs.isEmpty()) {
        co_return QList<GamePair>{};
    }
    QList<GamePair> kept;
    QList<qsizetype> queued;
    QStringList copies;
    for (GamePair pair : pairs) {
        if (pair.first.useConfigFile != true) {
            continue;
        }
        const std::optional<QString> store = gameConfigStorePath(pair.first);
        const std::optional<QString> destination = gameConfigDestFilePath(pair);
        pair.first.configStateCode = checkCopy(pair.first, store, destination);
        if (pair.first.configStateCode == configCopied) {
            queued.append(kept.size());
            copies.append(*store + kConfigCopySeparator + *destination);
        }
        kept.append(pair);
    }
    const QStringList failedCopies =
        co_await _compute(&copyGameConfigTexts, copies, QStringLiteral("gameConfig"));
    for (qsizetype index = 0; index < copies.size(); ++index) {
        if (failedCopies.contains(copies.at(index))) {
            kept[queued.at(index)].first.configStateCode = configCopyFailed;
        }
    }
    QList<GamePair> failed;
    for (const GamePair &pair : kept) {
        if (pair.first.configStateCode != configCopied) {
            failed.append(pair);
        }
    }
    if (failed.isEmpty()) {
        log.d(kModConfigTag, QStringLiteral("copy config all success"));
    } else {
        log.w(kModConfigTag, QStringLiteral("copy config failed list: ") + names(failed));
    }
    co_return kept;
}

QCoro::Task<ConfigReconfigure> reconfigureGame(QNetworkAccessManager *network, GamePair pair,
                                               std::optional<SteloGameDao> listRow, QString listMd5,
                                               std::chrono::milliseconds pause,
                                               std::chrono::milliseconds inactivityTimeout) {
    if (listRow) {
        const bool downloaded = co_await downloadConfig(network, *listRow, listMd5, inactivityTimeout);
        if (downloaded) {
            pair.first.configVersion = listRow->configVersion;
            pair.first.configUrl = listRow->configUrl;
        }
    }
    co_await QCoro::sleepFor(pause);
    QList<GamePair> one;
    one.append(pair);
    const QList<GamePair> checked = co_await copyGameConfigFiles(one);
    ConfigReconfigure outcome{checked.isEmpty() ? pair.first : checked.first().first, false};
    outcome.copied = checked.isEmpty() || outcome.row.configStateCode == configCopied;
    co_return outcome;
}

QCoro::Task<QList<SteloGameDao>> restoreUserConfigFiles(QList<SteloGameDao> rows) {
    QStringList stores;
    QList<SteloGameDao> withStore;
    for (const SteloGameDao &row : rows) {
        if (const std::optional<QString> store = gameConfigStorePath(row)) {
            stores.append(*store);
            withStore.append(row);
        }
    }
    QList<SteloGameDao> failed;
    if (stores.isEmpty()) {
        co_return failed;
    }
    const QStringList notBack =
        co_await _compute(&restoreUserConfigTexts, stores, QStringLiteral("gameConfig"));
    for (qsizetype index = 0; index < stores.size(); ++index) {
        if (notBack.contains(stores.at(index))) {
            failed.append(withStore.at(index));
        }
    }
    co_return failed;
}

} // namespace stelo
