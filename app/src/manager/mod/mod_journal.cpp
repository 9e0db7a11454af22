/*
 * Reads and writes the placing journal, a compact JSON file in a game's download dir with one
 * record per placed folder and the lists of placed files shared among them. encoded turns each
 * record into an object and numbers its file list through one FileLists, so a list placed into
 * several folders is written once. loadModJournal reads within a byte bound, decodes the lists
 * before the records and refuses the whole journal when any list or record fails its checks.
 * saveModJournal removes the file for an empty journal, refuses one over the bound and writes
 * through QSaveFile.
 */
#include "manager/mod/mod_journal.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/safe_file_ops.h"
#include "utils/file/bounded_read.h"
#include "utils/file/file_identity.h"
#include "utils/file/resolve_inside.h"
#include "utils/log/fe_log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace stelo {
namespace {

// One bound for writing and reading, so a journal that is written can always be read back.
constexpr qint64 kMaxJournalBytes = 4 * 1024 * 1024;

QString journalPath(const QString &downloadDir) {
    return downloadDir + QLatin1Char('/') + kModJournalName;
}

// The order must match PlacedFolder::State's values: stateName indexes by the value and stateNamed
// casts the index back, so reordering changes what stored journals mean.
const QString kStateNames[] = {QStringLiteral("displacing"), QStringLiteral("placed"),
                               QStringLiteral("restoring")};

QString stateName(PlacedFolder::State state) {
    return kStateNames[static_cast<int>(state)];
}

std::optional<PlacedFolder::State> stateNamed(const QString &name) {
    for (int index = 0; index < static_cast<int>(std::size(kStateNames)); ++index) {
        if (kStateNames[index] == name) {
            return static_cast<PlacedFolder::State>(index);
        }
    }
    return std::nullopt;
}

// A name below a mod folder that stays inside it.
bool staysInside(const QString &name) {
    // A name resolveInside refuses is refused, and so is one that resolves to the root itself.
    const std::optional<QString> inside = resolveInside(QStringLiteral("r"), name);
    return inside && *inside != QLatin1String("r");
}

// The lists of placed files, each once: a placing puts one archive into every folder of a game,
// and a mod of thousands of files would otherwise repeat its list per folder.
class FileLists {
public:
    // The number of the list in the journal.
    qsizetype add(const QList<PlacedFile> &files) {
        // Lists are compared whole; the same list from several folders gets one number. Example:
        // three folders placed from one archive all get list 0.
        const auto found = std::find(m_lists.begin(), m_lists.end(), files);
        if (found != m_lists.end()) {
            return found - m_lists.begin();
        }
        m_lists.append(files);
        return m_lists.size() - 1;
    }

    // Each file as [name, sha256].
    QJsonArray toJson() const {
        QJsonArray lists;
        for (const QList<PlacedFile> &files : m_lists) {
            QJsonArray list;
            for (const PlacedFile &file : files) {
                list.append(QJsonArray{file.name, file.sha256});
            }
            lists.append(list);
        }
        return lists;
    }

    // The lists of a journal; nothing when a file of one could leave its folder.
    static std::optional<QList<QList<PlacedFile>>> fromJson(const QJsonArray &lists) {
        QList<QList<PlacedFile>> read;
        for (const QJsonValue &list : lists) {
            QList<PlacedFile> files;
            for (const QJsonValue &value : list.toArray()) {
                // Each element is read as [name, sha256]; a single name that would leave its
                // folder refuses every list.
                const PlacedFile file{value.toArray().at(0).toString(), value.toArray().at(1).toString()};
                if (!staysInside(file.name)) {
                    return std::nullopt;
                }
                files.append(file);
            }
            read.append(files);
        }
        return read;
    }

private:
    QList<QList<PlacedFile>> m_lists;
};

// A record names its list of placed files by number. Its own list stays, empty: a reader from
// before the shared lists takes a record without one for a legacy record and deletes the mod's
// names whatever their bytes, while with an empty one it deletes nothing it cannot judge.
void addPlaced(QJsonObject &object, const PlacedFolder &record, FileLists &lists) {
    // A legacy record gets neither placedFiles, fileList nor placedDirs, so it reads back legacy:
    // readPlaced takes legacy from the missing placedFiles key.
    if (record.legacy) {
        return;
    }
    object.insert(QStringLiteral("placedFiles"), QJsonArray());
    object.insert(QStringLiteral("fileList"), lists.add(record.placedFiles));
    object.insert(QStringLiteral("placedDirs"), QJsonArray::fromStringList(record.placedDirs));
}

bool readPlacedFiles(const QJsonObject &object, const QList<QList<PlacedFile>> &lists, PlacedFolder &record) {
    // fileList wins over an inline placedFiles. A missing or non-number value reads as -1 and is
    // refused, as is one past the lists: with two lists, fileList 2 fails.
    if (object.contains(QStringLiteral("fileList"))) {
        const qint64 list = object.value(QStringLiteral("fileList")).toInteger(-1);
        if (list < 0 || list >= lists.size()) {
            return false;
        }
        record.placedFiles = lists.at(list);
        return true;
    }
    // The inline form stores each file as an object with name and sha256.
    for (const QJsonValue &value : object.value(QStringLiteral("placedFiles")).toArray()) {
        const PlacedFile file{value.toObject().value(QStringLiteral("name")).toString(),
                              value.toObject().value(QStringLiteral("sha256")).toString()};
        if (!staysInside(file.name)) {
            return false;
        }
        record.placedFiles.append(file);
    }
    return true;
}

bool readPlaced(const QJsonObject &object, const QList<QList<PlacedFile>> &lists, PlacedFolder &record) {
    // Records written by addPlaced always carry the empty placedFiles array, so they read back as
    // not legacy.
    record.legacy = !object.contains(QStringLiteral("placedFiles"));
    if (!readPlacedFiles(object, lists, record)) {
        return false;
    }
    for (const QJsonValue &value : object.value(QStringLiteral("placedDirs")).toArray()) {
        if (!staysInside(value.toString())) {
            return false;
        }
        record.placedDirs.append(value.toString());
    }
    return true;
}

QJsonObject toJson(const PlacedFolder &record, FileLists &lists) {
    QJsonObject object{{QStringLiteral("state"), stateName(record.state)},
                       {QStringLiteral("folder"), record.folder},
                       {QStringLiteral("installPath"), record.installPath},
                       {QStringLiteral("exeName"), record.exeName},
                       {QStringLiteral("stash"), record.stash},
                       {QStringLiteral("items"), QJsonArray::fromStringList(record.items)},
                       {QStringLiteral("stashed"), QJsonArray::fromStringList(record.stashed)},
                       {QStringLiteral("gameId"), record.game.gameId},
                       {QStringLiteral("launcher"), record.game.launcher},
                       {QStringLiteral("launcherGameId"), record.game.launcherGameId},
                       {QStringLiteral("placedAt"), record.placedAtMs},
                       {QStringLiteral("prefix"), record.prefix}};
    // Identity, boot data and parts are written only when set; fromJson reads a missing one back
    // as "", 0 or -1.
    if (!record.identity.isEmpty()) {
        object.insert(QStringLiteral("identity"), record.identity);
    }
    if (!record.bootId.isEmpty()) {
        object.insert(QStringLiteral("placedAtBoot"), record.placedAtBootMs);
        object.insert(QStringLiteral("bootId"), record.bootId);
    }
    if (record.partNumber >= 0) {
        object.insert(QStringLiteral("parts"), record.partNumber);
    }
    addPlaced(object, record, lists);
    return object;
}

// A record whose stash or items could leave their folders, or that names an unknown state or a
// stashed item it does not move, is not ours: it is refused.
std::optional<PlacedFolder> fromJson(const QJsonObject &object, const QList<QList<PlacedFile>> &lists) {
    PlacedFolder record;
    const std::optional<PlacedFolder::State> state =
        stateNamed(object.value(QStringLiteral("state")).toString());
    if (!state) {
        return std::nullopt;
    }
    record.state = *state;
    record.folder = object.value(QStringLiteral("folder")).toString();
    record.installPath = object.value(QStringLiteral("installPath")).toString();
    record.exeName = object.value(QStringLiteral("exeName")).toString();
    record.stash = object.value(QStringLiteral("stash")).toString();
    record.game.gameId = object.value(QStringLiteral("gameId")).toInteger();
    record.game.launcher = object.value(QStringLiteral("launcher")).toInteger();
    record.game.launcherGameId = object.value(QStringLiteral("launcherGameId")).toString();
    record.identity = object.value(QStringLiteral("identity")).toString();
    record.placedAtMs = object.value(QStringLiteral("placedAt")).toInteger();
    record.prefix = object.value(QStringLiteral("prefix")).toString();
    record.placedAtBootMs = object.value(QStringLiteral("placedAtBoot")).toInteger();
    record.bootId = object.value(QStringLiteral("bootId")).toString();
    // A missing parts key reads as -1, no part number; only -1 up to kPartNumbers - 1 is accepted.
    record.partNumber = object.value(QStringLiteral("parts")).toInt(-1);
    if (record.partNumber < -1 || record.partNumber >= kPartNumbers) {
        return std::nullopt;
    }
    // The stash only has to resolve inside; unlike items it may resolve to the root.
    if (!resolveInside(QStringLiteral("r"), record.stash)) {
        return std::nullopt;
    }
    for (const QJsonValue &item : object.value(QStringLiteral("items")).toArray()) {
        if (!staysInside(item.toString())) {
            return std::nullopt;
        }
        record.items.append(item.toString());
    }
    // Every stashed name must be one of the record's items, else the record is refused.
    const QSet<QString> items(record.items.begin(), record.items.end());
    for (const QJsonValue &item : object.value(QStringLiteral("stashed")).toArray()) {
        if (!items.contains(item.toString())) {
            return std::nullopt;
        }
        record.stashed.append(item.toString());
    }
    // A journal from before the whole copies were recorded: a placed record had moved them all.
    if (!object.contains(QStringLiteral("stashed")) && record.state == PlacedFolder::State::placed) {
        record.stashed = record.items;
    }
    if (!readPlaced(object, lists, record)) {
        return std::nullopt;
    }
    return record;
}

// A fresh FileLists per call: list numbers depend only on this journal's record order.
QByteArray encoded(const ModJournal &journal) {
    FileLists lists;
    QJsonArray folders;
    for (const PlacedFolder &record : journal.folders) {
        folders.append(toJson(record, lists));
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("folders"), folders},
                                     {QStringLiteral("fileLists"), lists.toJson()}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

PlacedFolder *ModJournal::find(const QString &folder) {
    for (PlacedFolder &record : folders) {
        if (record.folder.compare(folder, Qt::CaseInsensitive) == 0) {
            return &record;
        }
    }
    return nullptr;
}

QString ModJournal::freeStash(const QString &downloadDir) const {
    // Tries kModStashFolder/0, /1, and so on, and returns the first that no record uses and
    // nothing on disk stands at. Example: records using /0 and a folder at /1 give /2. The loop
    // has no other end.
    for (int index = 0;; ++index) {
        const QString name = kModStashFolder + QStringLiteral("/%1").arg(index);
        const bool used = std::any_of(folders.begin(), folders.end(),
                                      [&name](const PlacedFolder &record) { return record.stash == name; });
        if (!used && !pathExists(downloadDir + QLatin1Char('/') + name)) {
            return name;
        }
    }
}

std::optional<ModJournal> loadModJournal(const QString &downloadDir) {
    const QString path = journalPath(downloadDir);
    // A missing journal is an empty journal; only an unreadable or refused one gives nothing,
    // which callers tell apart from empty.
    if (!QFileInfo::exists(path)) {
        return ModJournal{};
    }
    QString error;
    const std::optional<QByteArray> bytes = readFileBounded(path, kMaxJournalBytes, &error);
    const QJsonDocument document = bytes ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
    if (!document.isObject()) {
        log.w(kModFilesTag, QStringLiteral("placing journal unreadable, ") + path, error);
        return std::nullopt;
    }
    const std::optional<QList<QList<PlacedFile>>> lists =
        FileLists::fromJson(document.object().value(QStringLiteral("fileLists")).toArray());
    ModJournal journal;
    for (const QJsonValue &value : document.object().value(QStringLiteral("folders")).toArray()) {
        // When the lists are refused, the first record makes the whole load fail; a journal with
        // no records then still loads as empty.
        const std::optional<PlacedFolder> record = lists ? fromJson(value.toObject(), *lists) : std::nullopt;
        if (!record) {
            log.w(kModFilesTag, QStringLiteral("placing journal refused, ") + path);
            return std::nullopt;
        }
        journal.folders.append(*record);
    }
    return journal;
}

qsizetype modJournalMostFiles() {
    // One file in a list of one, with the list's brackets taken for the comma between files.
    static const qsizetype leastFileBytes =
        QJsonDocument(QJsonArray{QJsonArray{QStringLiteral("a"), QString(64, QLatin1Char('0'))}})
            .toJson(QJsonDocument::Compact)
            .size() -
        1;
    return kMaxJournalBytes / leastFileBytes;
}

bool modJournalFits(const ModJournal &journal) {
    // The journal is encoded whole to measure it, the same bytes saveModJournal would write.
    return encoded(journal).size() <= kMaxJournalBytes;
}

bool saveModJournal(const QString &downloadDir, const ModJournal &journal) {
    const QString path = journalPath(downloadDir);
    if (journal.folders.isEmpty()) {
        // An empty journal is stored as no file; a file already gone counts as success.
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    const QByteArray bytes = encoded(journal);
    if (bytes.size() > kMaxJournalBytes) {
        log.w(kModFilesTag, QStringLiteral("placing journal not written, %1: its %2 bytes pass the %3 it is "
                                           "read back to")
                                .arg(path)
                                .arg(bytes.size())
                                .arg(kMaxJournalBytes));
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes beside the journal and replaces it only on commit, so a failed write leaves
    // the previous journal in place.
    if (!file.open(QIODevice::WriteOnly) || !commitWhole(file, bytes)) {
        log.w(kModFilesTag, QStringLiteral("placing journal not written, ") + path, file.errorString());
        return false;
    }
    return true;
}

} // namespace stelo
