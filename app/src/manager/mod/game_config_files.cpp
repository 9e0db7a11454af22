#include "manager/mod/game_config_files.h"

#include "manager/mod/mod_files_lock.h"
#include "manager/mod/mod_log_tags.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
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

#include <cerrno>

#include <unistd.h>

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

// Why a copy over destination is refused before anything moves: a folder stands there, or a file
// the user made read-only; "" when it may go ahead. A link standing there is replaced, never
// written through.
QString refusalAt(const QString &destination) {
    const QFileInfo existing(destination);
    if (existing.isSymLink()) {
        return {};
    }
    if (existing.isDir()) {
        return QStringLiteral("%1 is a folder").arg(destination);
    }
    if (existing.isFile() && !existing.isWritable()) {
        return QStringLiteral("%1 is not writable").arg(destination);
    }
    return {};
}

// Writes a whole copy of source at part beside destination, with the permissions of a file
// standing there; false with error set (and no part left) when it failed.
bool writeCopyBeside(const QString &source, const QString &destination, const QString &part, QString *error) {
    const QFileInfo existing(destination);
    const bool plainFile = existing.isFile() && !existing.isSymLink();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QFile out;
    if (!openPart(part, out)) {
        *error = out.errorString();
        return false;
    }
    while (error->isEmpty() && !in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty() && in.error() != QFile::NoError) {
            *error = in.errorString();
        } else if (out.write(chunk) != chunk.size()) {
            *error = out.errorString();
        }
    }
    if (error->isEmpty() && (!out.flush() || (plainFile && !out.setPermissions(existing.permissions())))) {
        *error = out.errorString();
    }
    if (error->isEmpty() && ::fsync(out.handle()) != 0) {
        *error = qt_error_string(errno);
    }
    out.close();
    if (!error->isEmpty()) {
        QFile::remove(part);
        return false;
    }
    return true;
}

// Renames a part written beside destination into place; the part goes when it cannot.
QString commitCopy(const QString &part, const QString &destination) {
    QString error;
    if (!commitBeside(part, destination, &error)) {
        QFile::remove(part);
    }
    return error;
}

// Writes a copy of source at part beside destination and renames it into place (see refusalAt).
QString copyReplacing(const QString &source, const QString &destination, const QString &part) {
    QString error = refusalAt(destination);
    if (error.isEmpty() && writeCopyBeside(source, destination, part, &error)) {
        error = commitCopy(part, destination);
    }
    return error;
}

QString noFreePart(const QString &target) {
    return QStringLiteral("no part's name is free beside %1").arg(target);
}

// The same into our own folder, where every part is ours.
QString copyIntoOwnFolder(const QString &source, const QString &target) {
    const std::optional<int> number = freePartNumber(target);
    return number ? copyReplacing(source, target, partName(target, *number)) : noFreePart(target);
}

// The user's own configuration files that a first copy replaced are kept per game and per
// destination in "<mod_<gameId>>/user_config": "<key>.user" is the file and "<key>.user.json" its
// record (the destination, whether something of the user's was there, the text of the link when
// that was a link, and the hash of the bytes we last copied there), key naming the destination as
// Windows compares names. A link is kept as its text and made again, so the file it leads to is
// never written. Keyed by destination, a configuration that the list moves or renames finds no
// record at its new place and keeps the user's file there. Two games that copy to one
// destination (one game under two launchers) keep the user's file once: the later game's record
// is "shared", and the first game out hands what it keeps to a game still in, so the last one
// out puts it back. A copy or a restore names the part it writes beside the destination in the
// record before it writes it, so that what a crash leaves there is known ours. Records from
// before stand beside the stored copy ("<platform>_<id>/<name>.user.json") and are read the same
// way; records of earlier versions have no hash and name no part.
const QString kKeptFolder = QStringLiteral("user_config");
const QString kRecordSuffix = QStringLiteral(".user.json");

struct KeptConfig {
    QString recordPath;
    QString destination;
    bool kept = false;
    // "" in a record of an earlier version: no file at the destination is known to be our copy.
    QString copied{};
    // The text of the user's link that stood at destination; "" when it was none.
    QString link{};
    // Another game's record of the destination keeps what the user had there.
    bool shared = false;
    // The number of the part (see partName) a copy or a restore is writing beside destination;
    // -1 when none is.
    int part = -1;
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
    KeptConfig config{recordPath,
                      record.value(QStringLiteral("destination")).toString(),
                      record.value(QStringLiteral("kept")).toBool(),
                      record.value(QStringLiteral("copied")).toString(),
                      record.value(QStringLiteral("link")).toString(),
                      record.value(QStringLiteral("shared")).toBool()};
    const int part = record.value(QStringLiteral("part")).toInt(-1);
    config.part = part >= 0 && part < kPartNumbers ? part : -1;
    if (config.destination.isEmpty()) {
        *error = QStringLiteral("unreadable record %1").arg(recordPath);
        return std::nullopt;
    }
    return config;
}

// Moves a record and the file it kept into the game's recovery folder; false when either stays.
bool setRecordAside(const QString &gameFolder, const QString &recordPath) {
    const QFileInfo kept(keptPathOf(recordPath));
    const QFileInfo info(recordPath);
    return (!kept.exists() || keepInRecovery(gameFolder, kept.path(), kept.fileName())) &&
           keepInRecovery(gameFolder, info.path(), info.fileName());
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
    if (!setRecordAside(gameFolder, recordPath)) {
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
    QJsonObject json{{QStringLiteral("destination"), config.destination},
                     {QStringLiteral("kept"), config.kept},
                     {QStringLiteral("copied"), config.copied}};
    if (!config.link.isEmpty()) {
        json.insert(QStringLiteral("link"), config.link);
    }
    if (config.shared) {
        json.insert(QStringLiteral("shared"), true);
    }
    if (config.part >= 0) {
        json.insert(QStringLiteral("part"), config.part);
    }
    return commitWhole(record, QJsonDocument(json).toJson(QJsonDocument::Compact)) ? QString()
                                                                                   : record.errorString();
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

// The records of destination of the other games, whose folders stand beside gameFolder.
QList<KeptConfig> otherGamesRecordsOf(const QString &gameFolder, const QString &destination, QString *error) {
    QList<KeptConfig> records;
    const QFileInfo own(QDir::cleanPath(gameFolder));
    const QDir ownData = own.absoluteDir();
    for (const QString &name : ownData.entryList({QStringLiteral("mod_*")}, QDir::Dirs | QDir::NoSymLinks)) {
        if (name == own.fileName()) {
            continue;
        }
        const std::optional<KeptConfig> record = recordOf(ownData.filePath(name), destination, error);
        if (!error->isEmpty()) {
            return {};
        }
        if (record) {
            records.append(*record);
        }
    }
    return records;
}

QStringList copiedBy(const QList<KeptConfig> &records) {
    QStringList hashes;
    for (const KeptConfig &record : records) {
        hashes.append(record.copied);
    }
    return hashes;
}

bool sameBytes(const QString &one, const QString &other) {
    const std::optional<QString> first = fileSha256(one);
    return first && first == fileSha256(other);
}

// Whether what the record keeps of the user's stands at its destination again: the very link, or
// a plain file with the kept bytes.
bool originalStands(const KeptConfig &record) {
    if (!record.kept) {
        return false;
    }
    const std::optional<QString> link = linkText(record.destination);
    if (!record.link.isEmpty() || link) {
        return link == record.link;
    }
    return sameBytes(record.destination, keptPathOf(record.recordPath));
}

QString makeRecordFolder(const KeptConfig &record) {
    const QString folder = QFileInfo(record.recordPath).path();
    return QDir().mkpath(folder) ? QString() : QStringLiteral("cannot make %1").arg(folder);
}

// Keeps what stands at the destination aside and writes the first copy's record (with the hash
// of the copy and the part about to be made); "" when done. A link is kept as its text; a file is
// copied, and the record is written only after the kept file is complete.
QString keepUsersFile(KeptConfig &record) {
    QString error = makeRecordFolder(record);
    if (!error.isEmpty()) {
        return error;
    }
    const std::optional<QString> link = linkText(record.destination);
    record.kept = link || QFileInfo(record.destination).isFile();
    record.link = link.value_or(QString());
    if (record.kept && !link) {
        error = copyIntoOwnFolder(record.destination, keptPathOf(record.recordPath));
    }
    return error.isEmpty() ? writeRecord(record) : error;
}

// Whether what stands at destination is the user's: a link, or a file whose bytes are none of
// ours or cannot be read. Nothing standing there, or a folder (no copy goes over it), is not.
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

// The record goes, the kept file after it.
QString forget(const KeptConfig &record) {
    QFile file(record.recordPath);
    if (!file.remove()) {
        return file.errorString();
    }
    QFile::remove(keptPathOf(record.recordPath));
    return {};
}

// The record of the first copy of a game into a destination that another game's copy holds: what
// the user kept there is that game's to put back.
QString joinOtherGames(KeptConfig &record) {
    record.shared = true;
    const QString error = makeRecordFolder(record);
    return error.isEmpty() ? writeRecord(record) : error;
}

// Deletes what a crash inside a copy of ours left beside a kept file in our own folder: plain
// files under a part's name.
void removeOwnParts(const QString &kept) {
    for (const QString &part : partsBeside(kept)) {
        const QFileInfo info(part);
        if (info.isFile() && !info.isSymLink()) {
            removeLeftPart(part, kModConfigTag);
        }
    }
}

// Deletes what a crash inside a copy or a restore left beside the record's destination, and
// forgets the part the record names; "" when done. Ours there is the part the record named before
// it was written (a plain file, or the user's link being put back), and a link under any part's
// name that holds the text of the user's link the record keeps: it holds nothing that the link
// put back does not. Anything else under a part's name is the user's and stays.
QString removeLeftParts(KeptConfig &record) {
    const QString named =
        record.part >= 0 ? QFileInfo(partName(record.destination, record.part)).fileName() : QString();
    for (const QString &part : partsBeside(record.destination)) {
        const QFileInfo info(part);
        const bool userLink = info.isSymLink() && !record.link.isEmpty() && linkText(part) == record.link;
        const bool namedFile = info.isFile() && !info.isSymLink() && !named.isEmpty() &&
                               info.fileName().compare(named, Qt::CaseInsensitive) == 0;
        if (userLink || namedFile) {
            removeLeftPart(part, kModConfigTag);
        }
    }
    if (record.part < 0) {
        return {};
    }
    record.part = -1;
    return writeRecord(record);
}

// Names a free part beside the record's destination in the record before it is written; "" when
// done.
QString namePart(KeptConfig &record) {
    const std::optional<int> number = freePartNumber(record.destination);
    if (!number) {
        return noFreePart(record.destination);
    }
    record.part = *number;
    return writeRecord(record);
}

// Forgets the part of a write that did not go in (and took its part away).
void forgetPart(KeptConfig record) {
    record.part = -1;
    const QString error = writeRecord(record);
    if (!error.isEmpty()) {
        log.w(kModConfigTag, QStringLiteral("write gameConfig record %1 error").arg(record.recordPath),
              error);
    }
}

// A record that this copy wrote goes again, with the file it kept, when the copy did not go in.
void dropNewRecord(const QString &gameFolder, const QString &destination) {
    const KeptConfig record{recordPathFor(gameFolder, destination), destination};
    if (!QFileInfo::exists(record.recordPath)) {
        return;
    }
    const QString error = forget(record);
    if (!error.isEmpty()) {
        log.w(kModConfigTag, QStringLiteral("drop gameConfig record %1 error").arg(record.recordPath), error);
    }
}

// Writes the part of a copy of source over destination, then moves the user's change standing
// there aside when changed, and renames the part into place.
QString placeCopy(const QString &gameFolder, const QString &source, const QString &destination,
                  const QString &part, bool changed) {
    QString error;
    if (!writeCopyBeside(source, destination, part, &error)) {
        return error;
    }
    if (changed) {
        error = keepUsersChange(gameFolder, destination);
    }
    if (!error.isEmpty()) {
        QFile::remove(part);
        return error;
    }
    return commitCopy(part, destination);
}

// Copies source over destination while destination holds a copy of ours (or nothing): the first
// copy keeps the user's file aside to come back at the removal; a later one, or the first of a
// game joining another's copy, moves the file that the user or the game changed since into the
// recovery folder first (the very file or link kept aside for the removal needs no second copy
// there). A copy that would be refused is refused before anything moves, and the record a first
// copy wrote goes again when the copy did not go in. What a crash inside an earlier copy left goes
// first: beside the destination, only what a record of it shows ours (see removeLeftParts).
QString copyConfig(const QString &source, const QString &destination) {
    const QString gameFolder = gameFolderOf(source);
    QString error = refusalAt(destination);
    if (!error.isEmpty()) {
        return error;
    }
    const std::optional<QString> copied = fileSha256(source);
    if (!copied) {
        return QStringLiteral("cannot read %1").arg(source);
    }
    const std::optional<KeptConfig> record = recordOf(gameFolder, destination, &error);
    QList<KeptConfig> all =
        error.isEmpty() ? otherGamesRecordsOf(gameFolder, destination, &error) : QList<KeptConfig>();
    const bool othersHold = !all.isEmpty();
    if (record) {
        all.append(*record);
    }
    for (qsizetype index = 0; error.isEmpty() && index < all.size(); ++index) {
        error = removeLeftParts(all[index]);
    }
    if (!error.isEmpty()) {
        return error;
    }
    const QString recordPath = recordPathFor(gameFolder, destination);
    removeOwnParts(keptPathOf(recordPath));
    const bool changed = !all.isEmpty() && usersFileAt(destination, copiedBy(all) << *copied) &&
                         std::none_of(all.begin(), all.end(), &originalStands);
    const std::optional<int> part = freePartNumber(destination);
    if (!part) {
        return noFreePart(destination);
    }
    KeptConfig written = record ? all.last() : KeptConfig{recordPath, destination, false, *copied};
    written.part = *part;
    if (record) {
        error = writeRecord(written);
    } else {
        error = othersHold ? joinOtherGames(written) : keepUsersFile(written);
    }
    if (error.isEmpty()) {
        error = placeCopy(gameFolder, source, destination, partName(destination, *part), changed);
    }
    if (!error.isEmpty()) {
        if (record) {
            forgetPart(written);
        } else {
            dropNewRecord(gameFolder, destination);
        }
        return error;
    }
    written.copied = *copied;
    written.part = -1;
    return writeRecord(written);
}

// Writes what the record keeps beside its destination, under a part that the record names first,
// and renames it into place; the part is forgotten again when it did not go in.
QString putOriginalBack(KeptConfig record) {
    QString error = namePart(record);
    if (!error.isEmpty()) {
        return error;
    }
    const QString part = partName(record.destination, record.part);
    if (record.link.isEmpty()) {
        error = copyReplacing(keptPathOf(record.recordPath), record.destination, part);
    } else {
        placeLinkBeside(record.destination, record.link, part, &error);
    }
    if (!error.isEmpty()) {
        forgetPart(record);
    }
    return error;
}

// Whether the record kept, as the user's file, a copy of ours whose hash is hash: versions
// without shared records did so when a second game copied over the first game's copy.
bool keptCopyOf(const KeptConfig &record, const QString &hash) {
    return record.kept && record.link.isEmpty() && !hash.isEmpty() &&
           fileSha256(keptPathOf(record.recordPath)) == hash;
}

bool sameOriginal(const KeptConfig &one, const KeptConfig &other) {
    if (one.kept != other.kept || one.link != other.link) {
        return false;
    }
    return !one.kept || !one.link.isEmpty() ||
           sameBytes(keptPathOf(one.recordPath), keptPathOf(other.recordPath));
}

// Ends a game's record while other games' copies still hold its destination: the destination
// stays as it is for the last of them, which takes over our copy standing there and, when it
// keeps nothing of its own, what this record keeps of the user's. Two records that each kept a
// different file of the user's keep both: this one goes to the recovery folder.
QString handOver(const KeptConfig &record, const QList<KeptConfig> &others) {
    const auto shared =
        std::find_if(others.begin(), others.end(), [](const KeptConfig &each) { return each.shared; });
    const KeptConfig before = shared != others.end() ? *shared : others.first();
    KeptConfig receiver = before;
    if (!QFileInfo(record.destination).isSymLink() && !record.copied.isEmpty() &&
        fileSha256(record.destination) == record.copied) {
        receiver.copied = record.copied;
    }
    const bool takes = !record.shared && (before.shared || keptCopyOf(before, record.copied));
    const bool keepsBoth = !takes && !record.shared && record.kept && !keptCopyOf(record, before.copied) &&
                           !sameOriginal(record, before);
    if (takes) {
        if (record.kept && record.link.isEmpty()) {
            const QString error =
                copyIntoOwnFolder(keptPathOf(record.recordPath), keptPathOf(receiver.recordPath));
            if (!error.isEmpty()) {
                return error;
            }
        }
        receiver.kept = record.kept;
        receiver.link = record.link;
        receiver.shared = false;
    }
    if (receiver.copied != before.copied || receiver.kept != before.kept || receiver.link != before.link ||
        receiver.shared != before.shared) {
        const QString error = writeRecord(receiver);
        if (!error.isEmpty()) {
            return error;
        }
    }
    if (keepsBoth) {
        log.w(kModConfigTag, QStringLiteral("two records keep gameConfig %1, %2 is set aside")
                                 .arg(record.destination, record.recordPath));
        return setRecordAside(gameFolderOf(record.recordPath), record.recordPath)
                   ? QString()
                   : QStringLiteral("cannot set aside %1").arg(record.recordPath);
    }
    log.d(kModConfigTag,
          QStringLiteral("gameConfig %1 stays for %2").arg(record.destination, receiver.recordPath));
    return forget(record);
}

// Puts what one record kept back while the destination holds our copy (or nothing); what the
// user or the game changed there since goes to the recovery folder first. Without a kept file or
// link (nothing was there before our copy) the destination stays as it is. While another game's
// copy holds the destination, the record hands over to that game instead. A record without its
// kept file was left by a crash after the file went back, when the kept file went before its
// record: it only goes.
QString restoreRecord(KeptConfig record) {
    QString error = removeLeftParts(record);
    if (!error.isEmpty()) {
        return error;
    }
    removeOwnParts(keptPathOf(record.recordPath));
    const QList<KeptConfig> others =
        otherGamesRecordsOf(gameFolderOf(record.recordPath), record.destination, &error);
    if (!error.isEmpty()) {
        return error;
    }
    if (!others.isEmpty()) {
        return handOver(record, others);
    }
    const bool original =
        record.kept && (!record.link.isEmpty() || QFileInfo::exists(keptPathOf(record.recordPath)));
    if (original && originalStands(record)) {
        log.d(kModConfigTag, QStringLiteral("the user's gameConfig %1 is back").arg(record.destination));
    } else if (original) {
        if (usersFileAt(record.destination, {record.copied})) {
            error = keepUsersChange(gameFolderOf(record.recordPath), record.destination);
        }
        if (error.isEmpty()) {
            error = putOriginalBack(record);
        }
        if (!error.isEmpty()) {
            return error;
        }
    } else if (!record.kept && usersFileAt(record.destination, {record.copied})) {
        log.w(kModConfigTag,
              QStringLiteral("gameConfig %1 changed since our copy, it stays").arg(record.destination));
    } else if (record.kept) {
        log.w(kModConfigTag, QStringLiteral("kept gameConfig %1 is gone, its record %2 goes")
                                 .arg(keptPathOf(record.recordPath), record.recordPath));
    }
    return forget(record);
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

// The games' records of one destination are read and changed across games: one worker at a time,
// in this process and any other, under the lock of the own data folder.
QStringList restoreUserConfigTexts(const QStringList &gameFolders) {
    const ModFilesLock lock(gameFolders.value(0));
    if (!lock.held()) {
        return gameFolders;
    }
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
    if (copies.isEmpty()) {
        return {};
    }
    const ModFilesLock lock(gameFolderOf(copies.first().section(kConfigCopySeparator, 0, 0)));
    if (!lock.held()) {
        return copies;
    }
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
