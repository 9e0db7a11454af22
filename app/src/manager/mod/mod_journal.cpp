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

#include <algorithm>
#include <iterator>

namespace stelo {
namespace {

constexpr qint64 kMaxJournalBytes = 4 * 1024 * 1024;

QString journalPath(const QString &downloadDir) {
    return downloadDir + QLatin1Char('/') + kModJournalName;
}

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
    const std::optional<QString> inside = resolveInside(QStringLiteral("r"), name);
    return inside && *inside != QLatin1String("r");
}

void addPlaced(QJsonObject &object, const PlacedFolder &record) {
    if (record.legacy) {
        return;
    }
    QJsonArray files;
    for (const PlacedFile &file : record.placedFiles) {
        files.append(
            QJsonObject{{QStringLiteral("name"), file.name}, {QStringLiteral("sha256"), file.sha256}});
    }
    object.insert(QStringLiteral("placedFiles"), files);
    object.insert(QStringLiteral("placedDirs"), QJsonArray::fromStringList(record.placedDirs));
}

bool readPlaced(const QJsonObject &object, PlacedFolder &record) {
    record.legacy = !object.contains(QStringLiteral("placedFiles"));
    for (const QJsonValue &value : object.value(QStringLiteral("placedFiles")).toArray()) {
        const PlacedFile file{value.toObject().value(QStringLiteral("name")).toString(),
                              value.toObject().value(QStringLiteral("sha256")).toString()};
        if (!staysInside(file.name)) {
            return false;
        }
        record.placedFiles.append(file);
    }
    for (const QJsonValue &value : object.value(QStringLiteral("placedDirs")).toArray()) {
        if (!staysInside(value.toString())) {
            return false;
        }
        record.placedDirs.append(value.toString());
    }
    return true;
}

QJsonObject toJson(const PlacedFolder &record) {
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
    if (!record.identity.isEmpty()) {
        object.insert(QStringLiteral("identity"), record.identity);
    }
    addPlaced(object, record);
    return object;
}

// A record whose stash or items could leave their folders, or that names an unknown state or a
// stashed item it does not move, is not ours: it is refused.
std::optional<PlacedFolder> fromJson(const QJsonObject &object) {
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
    if (!resolveInside(QStringLiteral("r"), record.stash)) {
        return std::nullopt;
    }
    for (const QJsonValue &item : object.value(QStringLiteral("items")).toArray()) {
        if (!staysInside(item.toString())) {
            return std::nullopt;
        }
        record.items.append(item.toString());
    }
    for (const QJsonValue &item : object.value(QStringLiteral("stashed")).toArray()) {
        if (!record.items.contains(item.toString())) {
            return std::nullopt;
        }
        record.stashed.append(item.toString());
    }
    // A journal from before the whole copies were recorded: a placed record had moved them all.
    if (!object.contains(QStringLiteral("stashed")) && record.state == PlacedFolder::State::placed) {
        record.stashed = record.items;
    }
    if (!readPlaced(object, record)) {
        return std::nullopt;
    }
    return record;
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
    ModJournal journal;
    for (const QJsonValue &value : document.object().value(QStringLiteral("folders")).toArray()) {
        const std::optional<PlacedFolder> record = fromJson(value.toObject());
        if (!record) {
            log.w(kModFilesTag, QStringLiteral("placing journal refused, ") + path);
            return std::nullopt;
        }
        journal.folders.append(*record);
    }
    return journal;
}

bool saveModJournal(const QString &downloadDir, const ModJournal &journal) {
    const QString path = journalPath(downloadDir);
    if (journal.folders.isEmpty()) {
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    QJsonArray folders;
    for (const PlacedFolder &record : journal.folders) {
        folders.append(toJson(record));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("folders"), folders}}).toJson()) < 0 ||
        !file.commit()) {
        log.w(kModFilesTag, QStringLiteral("placing journal not written, ") + path, file.errorString());
        return false;
    }
    return true;
}

} // namespace stelo
