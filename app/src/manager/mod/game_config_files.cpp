#include "manager/mod/game_config_files.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_settle.h"
#include "utils/async/compute.h"
#include "utils/file/file_sha256.h"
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
// record (the destination, whether a file of the user's was there, and the hash of the bytes we
// last copied there), key naming the destination as Windows compares names. Keyed by
// destination, a configuration that the list moves or renames finds no record at its new place
// and keeps the user's file there. Records from before stand beside the stored copy
// ("<platform>_<id>/<name>.user.json") and are read the same way; records of earlier versions
// have no hash.
const QString kKeptFolder = QStringLiteral("user_config");
const QString kRecordSuffix = QStringLiteral(".user.json");

struct KeptConfig {
    QString recordPath;
    QString destination;
    bool kept = false;
    // "" in a record of an earlier version: no file at the destination is known to be our copy.
    QString copied{};
};

// The game's folder of a stored copy "<mod_<gameId>>/<platform>_<id>/<name>", or of a record
// "<mod_<gameId>>/<folder>/<key>.user.json".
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
                      record.value(QStringLiteral("kept")).toBool(),
                      record.value(QStringLiteral("copied")).toString()};
    if (config.destination.isEmpty()) {
        *error = QStringLiteral("unreadable record %1").arg(recordPath);
        return std::nullopt;
    }
    return config;
}

// A record that cannot be read names no destination to act on: it goes to the game's recovery
// folder with the file it kept, logged, so that it blocks no copy and no removal of the game for
// good. Nothing then, with error empty; error says why when it could not be moved.
std::optional<KeptConfig> readRecordOrSetAside(const QString &gameFolder, const QString &recordPath,
                                               QString *error) {
    std::optional<KeptConfig> record = readRecord(recordPath, error);
    if (record) {
        return record;
    }
    log.w(kModConfigTag, QStringLiteral("gameConfig record %1 unreadable, it is set aside").arg(recordPath),
          *error);
    const QFileInfo kept(keptPathOf(recordPath));
    const QFileInfo info(recordPath);
    if ((kept.exists() && !keepInRecovery(gameFolder, kept.path(), kept.fileName())) ||
        !keepInRecovery(gameFolder, info.path(), info.fileName())) {
        *error = QStringLiteral("cannot set aside the unreadable record %1").arg(recordPath);
        return std::nullopt;
    }
    error->clear();
    return std::nullopt;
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

QString writeRecord(const KeptConfig &config) {
    QSaveFile record(config.recordPath);
    if (!record.open(QIODevice::WriteOnly)) {
        return record.errorString();
    }
    const QJsonObject json{{QStringLiteral("destination"), config.destination},
                           {QStringLiteral("kept"), config.kept},
                           {QStringLiteral("copied"), config.copied}};
    record.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
    return record.commit() ? QString() : record.errorString();
}

bool sameDestination(const QString &one, const QString &other) {
    return one.compare(other, Qt::CaseInsensitive) == 0;
}

// The record of destination among the game's; error says why when one could not be read nor set
// aside.
std::optional<KeptConfig> recordOf(const QString &gameFolder, const QString &destination, QString *error) {
    for (const QString &path : recordPaths(gameFolder)) {
        const std::optional<KeptConfig> record = readRecordOrSetAside(gameFolder, path, error);
        if (!error->isEmpty()) {
            return std::nullopt;
        }
        if (record && sameDestination(record->destination, destination)) {
            return record;
        }
    }
    return std::nullopt;
}

// Keeps the file at destination aside and writes the destination's record, with the hash of the
// copy about to be made; "" when done. The record is written only after the kept file is complete.
QString keepUsersFile(const QString &gameFolder, const QString &destination, const QString &copied) {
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
    return writeRecord({recordPath, destination, existed, copied});
}

// Whether what stands at destination is the user's: a file (or a link) whose bytes are none of
// ours, or cannot be read. Nothing standing there, or a folder (no copy goes over it), is not.
bool usersFileAt(const QString &destination, const QStringList &ours) {
    const QFileInfo info(destination);
    if (info.isSymLink()) {
        return true;
    }
    if (!info.isFile()) {
        return false;
    }
    const std::optional<QString> hash = fileSha256(destination);
    return !hash || !ours.contains(*hash);
}

// Moves the user's file at destination into the game's recovery folder, logged; "" when done.
QString keepUsersChange(const QString &gameFolder, const QString &destination) {
    const QFileInfo info(destination);
    log.w(kModConfigTag, QStringLiteral("gameConfig %1 changed since our copy").arg(destination));
    return keepInRecovery(gameFolder, info.path(), info.fileName())
               ? QString()
               : QStringLiteral("cannot keep the user's %1").arg(destination);
}

bool sameBytes(const QString &one, const QString &other) {
    const std::optional<QString> first = fileSha256(one);
    return first && first == fileSha256(other);
}

// Copies source over destination while destination holds our copy (or nothing): the first copy
// keeps the user's file aside to come back at the removal; a later one moves the file that the
// user or the game changed since into the recovery folder first (the very bytes kept aside for
// the removal need no second copy there).
QString copyConfig(const QString &source, const QString &destination) {
    const QString gameFolder = gameFolderOf(source);
    const std::optional<QString> copied = fileSha256(source);
    if (!copied) {
        return QStringLiteral("cannot read %1").arg(source);
    }
    QString error;
    std::optional<KeptConfig> record = recordOf(gameFolder, destination, &error);
    if (!error.isEmpty()) {
        return error;
    }
    if (!record) {
        error = keepUsersFile(gameFolder, destination, *copied);
    } else if (usersFileAt(destination, {record->copied, *copied}) &&
               !sameBytes(destination, keptPathOf(record->recordPath))) {
        error = keepUsersChange(gameFolder, destination);
    }
    if (error.isEmpty()) {
        error = copyReplacing(source, destination);
    }
    if (error.isEmpty() && record && record->copied != *copied) {
        record->copied = *copied;
        error = writeRecord(*record);
    }
    return error;
}

// Puts one kept file back while the destination holds our copy (or nothing); what the user or
// the game changed there since goes to the recovery folder first. Without a kept file (nothing
// was there before our copy) the destination stays as it is. The record goes once the file is
// back, the kept file after it. A record without its kept file was left by a crash after the file
// went back, when the kept file went before its record: it only goes.
QString restoreRecord(const KeptConfig &record) {
    const QString kept = keptPathOf(record.recordPath);
    if (record.kept && QFileInfo::exists(kept)) {
        if (!QFileInfo(record.destination).isSymLink() && sameBytes(record.destination, kept)) {
            log.d(kModConfigTag, QStringLiteral("the user's gameConfig %1 is back").arg(record.destination));
        } else {
            QString error;
            if (usersFileAt(record.destination, {record.copied})) {
                error = keepUsersChange(gameFolderOf(record.recordPath), record.destination);
            }
            if (error.isEmpty()) {
                error = copyReplacing(kept, record.destination);
            }
            if (!error.isEmpty()) {
                return error;
            }
        }
    } else if (!record.kept && usersFileAt(record.destination, {record.copied})) {
        log.w(kModConfigTag,
              QStringLiteral("gameConfig %1 changed since our copy, it stays").arg(record.destination));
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
        const std::optional<KeptConfig> record = readRecordOrSetAside(gameFolder, path, &error);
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
        const QString error = copyConfig(source, destination);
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
