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
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace stelo {
namespace {

constexpr qint64 kCopyChunk = 256 * 1024;
constexpr qint64 kMaxRecordBytes = 64 * 1024;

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

// The user's own configuration files that a first copy replaced are kept per game and per
// destination in "<mod_<gameId>>/user_config": "<key>.user" is the file and "<key>.user.json" its
// record (the destination and whether a file of the user's was there), key naming the
// destination as Windows compares names. Keyed by destination, a configuration that the list
// moves or renames finds no record at its new place and keeps the user's file there. Records
// from before stand beside the stored copy ("<platform>_<id>/<name>.user.json") and are read the
// same way.
const QString kKeptFolder = QStringLiteral("user_config");
const QString kRecordSuffix = QStringLiteral(".user.json");

struct KeptConfig {
    QString recordPath;
    QString destination;
    bool kept = false;
};

// The game's folder of a stored copy "<mod_<gameId>>/<platform>_<id>/<name>".
QString gameFolderOf(const QString &store) {
    return QFileInfo(QFileInfo(store).path()).path();
}

QString recordPathFor(const QString &gameFolder, const QString &destination) {
    const QByteArray key =
        QCryptographicHash::hash(destination.toLower().toUtf8(), QCryptographicHash::Sha1).toHex();
    return gameFolder + QLatin1Char('/') + kKeptFolder + QLatin1Char('/') + QString::fromLatin1(key) +
           kRecordSuffix;
}

// "<key>.user" beside "<key>.user.json".
QString keptPathOf(const QString &recordPath) {
    return recordPath.chopped(5);
}

std::optional<KeptConfig> readRecord(const QString &recordPath, QString *error) {
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QJsonObject record = QJsonDocument::fromJson(file.read(kMaxRecordBytes)).object();
    KeptConfig config{recordPath, record.value(QStringLiteral("destination")).toString(),
                      record.value(QStringLiteral("kept")).toBool()};
    if (config.destination.isEmpty()) {
        *error = QStringLiteral("unreadable record %1").arg(recordPath);
        return std::nullopt;
    }
    return config;
}

// The record files of a game: its own folder's and those beside its stored copies.
QStringList recordPaths(const QString &gameFolder) {
    QStringList paths;
    static const QRegularExpression storeFolder(QStringLiteral("^\\d+_"));
    const QDir game(gameFolder);
    for (const QString &folder : game.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (folder != kKeptFolder && !storeFolder.match(folder).hasMatch()) {
            continue;
        }
        const QDir dir(game.filePath(folder));
        for (const QString &name : dir.entryList({QLatin1Char('*') + kRecordSuffix}, QDir::Files)) {
            paths.append(dir.filePath(name));
        }
    }
    return paths;
}

QString writeRecord(const QString &recordPath, const QString &destination, bool kept) {
    QSaveFile record(recordPath);
    if (!record.open(QIODevice::WriteOnly)) {
        return record.errorString();
    }
    const QJsonObject json{{QStringLiteral("destination"), destination}, {QStringLiteral("kept"), kept}};
    record.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    return record.commit() ? QString() : record.errorString();
}

bool sameDestination(const QString &one, const QString &other) {
    return one.compare(other, Qt::CaseInsensitive) == 0;
}

// Keeps the file at destination aside unless an earlier copy did (a record of that destination
// exists); "" when done. The record is written only after the kept file is complete.
QString keepUsersFile(const QString &gameFolder, const QString &destination) {
    for (const QString &path : recordPaths(gameFolder)) {
        QString error;
        const std::optional<KeptConfig> record = readRecord(path, &error);
        if (!record) {
            return error;
        }
        if (sameDestination(record->destination, destination)) {
            return {};
        }
    }
    const QString recordPath = recordPathFor(gameFolder, destination);
    if (!QDir().mkpath(QFileInfo(recordPath).path())) {
        return QStringLiteral("cannot make %1").arg(QFileInfo(recordPath).path());
    }
    const bool existed = QFileInfo(destination).isFile();
    if (existed) {
        const QString error = copyReplacing(destination, keptPathOf(recordPath));
        if (!error.isEmpty()) {
            return error;
        }
    }
    return writeRecord(recordPath, destination, existed);
}

// Puts one kept file back; its record goes once the file is back, the kept file after it. A
// record without its kept file was left by a crash after the file went back, when the kept file
// went before its record: it only goes.
QString restoreRecord(const KeptConfig &record) {
    const QString kept = keptPathOf(record.recordPath);
    if (record.kept && QFileInfo::exists(kept)) {
        const QString error = copyReplacing(kept, record.destination);
        if (!error.isEmpty()) {
            return error;
        }
    } else if (record.kept) {
        log.w(kModConfigTag,
              QStringLiteral("kept gameConfig %1 is gone, its record %2 goes").arg(kept, record.recordPath));
    }
    QFile file(record.recordPath);
    if (!file.remove()) {
        return file.errorString();
    }
    QFile::remove(kept);
    return {};
}

// Puts back every kept file of the game whose destination is not in keep; false when one stays.
bool restoreRecords(const QString &gameFolder, const QStringList &keep = {}) {
    bool restored = true;
    for (const QString &path : recordPaths(gameFolder)) {
        QString error;
        const std::optional<KeptConfig> record = readRecord(path, &error);
        const bool kept = record && std::any_of(keep.begin(), keep.end(), [&record](const QString &each) {
                              return sameDestination(each, record->destination);
                          });
        if (kept) {
            continue;
        }
        if (record) {
            error = restoreRecord(*record);
        }
        if (!error.isEmpty()) {
            log.w(kModConfigTag, QStringLiteral("restore user's gameConfig %1 error").arg(path), error);
            restored = false;
        }
    }
    return restored;
}

QStringList restoreUserConfigTexts(const QStringList &gameFolders) {
    QStringList failed;
    for (const QString &gameFolder : gameFolders) {
        if (!restoreRecords(gameFolder)) {
            failed.append(gameFolder);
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
    QMap<QString, QStringList> destinations;
    for (const QString &text : copies) {
        const QString source = text.section(kConfigCopySeparator, 0, 0);
        const QString destination = text.section(kConfigCopySeparator, 1);
        destinations[gameFolderOf(source)].append(destination);
        QString error = keepUsersFile(gameFolderOf(source), destination);
        if (error.isEmpty()) {
            error = copyReplacing(source, destination);
        }
        if (!error.isEmpty()) {
            log.w(kModConfigTag, QStringLiteral("copy gameConfig %1 to %2 error").arg(source, destination),
                  error);
            failed.append(text);
        }
    }
    // A place the list no longer names gets the user's file back.
    for (auto it = destinations.cbegin(); it != destinations.cend(); ++it) {
        restoreRecords(it.key(), it.value());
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
    QStringList gameFolders;
    for (const SteloGameDao &row : rows) {
        if (!gameFolders.contains(modDownloadDir(row.gameId))) {
            gameFolders.append(modDownloadDir(row.gameId));
        }
    }
    QList<SteloGameDao> failed;
    if (gameFolders.isEmpty()) {
        co_return failed;
    }
    const QStringList notBack =
        co_await _compute(&restoreUserConfigTexts, gameFolders, QStringLiteral("gameConfig"));
    for (const SteloGameDao &row : rows) {
        if (notBack.contains(modDownloadDir(row.gameId))) {
            failed.append(row);
        }
    }
    co_return failed;
}

} // namespace stelo
