#include "manager/mod/mod_extractor.h"

#include "manager/mod/mod_log_tags.h"
#include "manager/mod/safe_file_ops.h"
#include "utils/file/file_identity.h"
#include "utils/file/resolve_inside.h"
#include "utils/log/fe_log.h"
#include "win32/paths.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace stelo {
namespace {

constexpr qint64 kChunkSize = 256 * 1024;
// What an archive may unpack to: a mod of shaders, textures and a DLL packs to a few times less
// than it holds, a crafted archive to a thousand times less. Small archives may unpack to the
// ratio of the floor.
constexpr qint64 kMaxUnpackedBytes = qint64(4) * 1024 * 1024 * 1024;
constexpr qint64 kMaxUnpackedRatio = 100;
constexpr qint64 kRatioFloorBytes = 64 * 1024;

qint64 unpackedLimit(qint64 archiveBytes) {
    return std::min(kMaxUnpackedBytes, std::max(archiveBytes, kRatioFloorBytes) * kMaxUnpackedRatio);
}

// What a Windows folder can hold, in UTF-16 units: a whole path of 32,767 with long paths on, and
// 255 per name, of which a file's name leaves room for the part it is written to first. An
// entry's name alone may be no longer than the whole path. Folders are bounded more tightly: a
// program without long paths (as most games and their loaders are) opens nothing past 260 units,
// which at two units a folder ("a\\") is 128 of them, and a mod nests a few.
constexpr qsizetype kMaxPathUnits = 32767;
constexpr qsizetype kMaxNameUnits = 255 - kMostPartSuffixUnits;
constexpr qsizetype kMaxFolderDepth = 128;
// The most of an entry's name an error message shows.
constexpr qsizetype kShownNameUnits = 256;

std::function<void(const QString &)> &unreadableArchiveHook() {
    static std::function<void(const QString &)> hook;
    return hook;
}

// Whether Windows could hold every component of a resolved entry name as it stands: one it
// would cut, change or open as a device would put the mod's files under names that we neither
// write nor take out as recorded. A name longer or deeper than a folder holds is refused too.
bool holdsWindowsNames(const QString &name) {
    const QStringList components = name.split(QLatin1Char('/'));
    return components.size() <= kMaxFolderDepth + 1 &&
           std::all_of(components.begin(), components.end(), [](const QString &component) {
               return component.size() <= kMaxNameUnits && win32::isWindowsFileName(component.toStdString());
           });
}

// The entry's name below its folder, or nothing when it would not stay strictly inside it or
// names what Windows cannot hold.
std::optional<QString> safeEntryName(const QuaZipFileInfo64 &info) {
    if (info.isSymbolicLink() || info.name.size() > kMaxPathUnits) {
        return std::nullopt;
    }
    const QString root = QStringLiteral("r");
    const std::optional<QString> resolved = resolveInside(root, info.name);
    if (!resolved || *resolved == root) {
        return std::nullopt;
    }
    const QString name = resolved->mid(root.size() + 1);
    return holdsWindowsNames(name) ? std::optional<QString>(name) : std::nullopt;
}

enum class EntryResult { written, writeFailed, readFailed };

struct EntryError {
    EntryResult result = EntryResult::written;
    QString text;
};

EntryError readFailed(const QString &text) {
    return {EntryResult::readFailed, text};
}

EntryError writeFailed(const QString &text) {
    return {EntryResult::writeFailed, text};
}

// Takes read bytes from what the archive may still unpack to; false once it would pass it.
bool takeFromBudget(qint64 &budget, qint64 read) {
    budget -= read;
    return budget >= 0;
}

EntryError overBudget() {
    return readFailed(QStringLiteral("it unpacks to more than its size allows"));
}

EntryError copyEntryBytes(QuaZip &zip, QFile &out, std::vector<char> &buffer, qint64 &budget) {
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly)) {
        return readFailed(QStringLiteral("cannot open the entry (zip error %1)").arg(in.getZipError()));
    }
    for (;;) {
        const qint64 read = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (read < 0) {
            return readFailed(QStringLiteral("cannot decode the entry: ") + in.errorString());
        }
        if (read == 0) {
            break;
        }
        if (!takeFromBudget(budget, read)) {
            return overBudget();
        }
        if (out.write(buffer.data(), read) != read) {
            return writeFailed(out.errorString());
        }
    }
    if (!out.flush()) {
        return writeFailed(out.errorString());
    }
    return {};
}

EntryError hashEntryBytes(QuaZip &zip, QCryptographicHash &hash, std::vector<char> &buffer, qint64 &budget) {
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly)) {
        return readFailed(QStringLiteral("cannot open the entry (zip error %1)").arg(in.getZipError()));
    }
    for (qint64 read = 0; (read = in.read(buffer.data(), static_cast<qint64>(buffer.size()))) != 0;) {
        if (read < 0) {
            return readFailed(QStringLiteral("cannot decode the entry: ") + in.errorString());
        }
        if (!takeFromBudget(budget, read)) {
            return overBudget();
        }
        hash.addData(QByteArrayView(buffer.data(), read));
    }
    in.close();
    if (in.getZipError() != 0) {
        return readFailed(
            QStringLiteral("the entry does not match its checksum (zip error %1)").arg(in.getZipError()));
    }
    return {};
}

// One folder's unpacking: the names on disk, listed once and kept as entries are written, what
// it created, and how many bytes it may still write.
struct FolderUnpack {
    FolderUnpack(const QString &folder, qint64 budget)
        : folder(folder)
        , names(folder)
        , budget(budget)
        , buffer(kChunkSize) {}

    QString folder;
    WindowsNameIndex names;
    QStringList created;
    qint64 budget;
    std::vector<char> buffer;
    // The number of the parts its files are written to.
    int partNumber = 0;
};

bool createFolder(FolderUnpack &unpack, const QString &dir) {
    const qsizetype before = unpack.created.size();
    const bool made = createFolderInside(unpack.folder, dir, &unpack.created);
    for (qsizetype index = before; index < unpack.created.size(); ++index) {
        unpack.names.created(unpack.created.at(index));
    }
    return made;
}

// The entry is written beside its target and renamed into place once whole, so a failure never
// leaves part of a file where the game would load it.
EntryError writeFileEntry(QuaZip &zip, FolderUnpack &unpack, const QString &target) {
    if (!createFolder(unpack, QFileInfo(target).path())) {
        return writeFailed(QStringLiteral("cannot create the folder inside ") + unpack.folder);
    }
    const QFileInfo existing(target);
    if (existing.isDir() && !existing.isSymLink()) {
        return writeFailed(QStringLiteral("a folder stands where the file goes"));
    }
    QFile out;
    if (!openPart(partName(target, unpack.partNumber), out)) {
        return writeFailed(out.errorString());
    }
    EntryError error = copyEntryBytes(zip, out, unpack.buffer, unpack.budget);
    out.close();
    QString renameError;
    if (error.result == EntryResult::written && !commitBeside(out.fileName(), target, &renameError)) {
        error = writeFailed(renameError);
    }
    if (error.result == EntryResult::written) {
        unpack.created.append(target);
        unpack.names.created(target);
    } else {
        QFile::remove(out.fileName());
    }
    return error;
}

EntryError writeEntry(QuaZip &zip, FolderUnpack &unpack, const ModArchiveEntry &entry) {
    const std::optional<QString> target = unpack.names.resolve(entry.name);
    if (!target) {
        return writeFailed(QStringLiteral("the name leaves the folder"));
    }
    if (entry.isDir) {
        return createFolder(unpack, *target) ? EntryError{} : writeFailed(QStringLiteral("cannot create it"));
    }
    return writeFileEntry(zip, unpack, *target);
}

// Deletes what an extraction created, newest first; folders only when nothing else is in them.
void takeBack(const QStringList &created) {
    for (auto path = created.crbegin(); path != created.crend(); ++path) {
        const QFileInfo info(*path);
        if (info.isDir() && !info.isSymLink()) {
            QDir().rmdir(*path);
        } else {
            QFile::remove(*path);
        }
    }
}

// Unpacks the archive into one folder, recording what it creates; false when a read error made
// the archive unusable. A write error stops the folder.
bool extractInto(QuaZip &zip, const QList<ModArchiveEntry> &entries, FolderUnpack &unpack, bool &folderFailed,
                 QString &readError) {
    qsizetype index = 0;
    for (bool more = zip.goToFirstFile(); more && index < entries.size();
         more = zip.goToNextFile(), ++index) {
        const ModArchiveEntry &entry = entries.at(index);
        const EntryError error = writeEntry(zip, unpack, entry);
        if (error.result == EntryResult::readFailed) {
            readError = error.text;
            return false;
        }
        if (error.result == EntryResult::writeFailed) {
            log.w(kModRepoTag,
                  QStringLiteral("_extractModFilesIsolate due %1/%2, error").arg(unpack.folder, entry.name),
                  error.text);
            folderFailed = true;
            return true;
        }
    }
    if (zip.getZipError() != 0) {
        readError = QStringLiteral("zip error %1").arg(zip.getZipError());
        return false;
    }
    return true;
}

// The archive opened once through its name: what is read, and removed when it proves
// unreadable, is that one file, whatever stands at the name by then.
class OpenedArchive {
public:
    explicit OpenedArchive(const QString &path)
        : m_file(path)
        , m_zip(&m_file) {
        if (QFileInfo(path).isFile() && m_file.open(QIODevice::ReadOnly)) {
            m_identity = identityOfOpen(m_file);
        }
    }
    OpenedArchive(const OpenedArchive &) = delete;
    OpenedArchive &operator=(const OpenedArchive &) = delete;

    bool open() { return m_identity && m_zip.open(QuaZip::mdUnzip); }
    QuaZip &zip() { return m_zip; }
    // The bytes the archive may unpack to, by its size.
    qint64 unpackLimit() const { return unpackedLimit(m_file.size()); }
    const std::optional<FileIdentity> &identity() const { return m_identity; }

private:
    QFile m_file;
    QuaZip m_zip;
    std::optional<FileIdentity> m_identity;
};

// The callers hold the mod files lock, which a download takes to rename a new archive into
// place: the file read is still the one at the name, unless it was never opened.
void dropUnreadableArchive(const QString &archive, const std::optional<FileIdentity> &read,
                           const QString &error) {
    log.w(kModRepoTag, QStringLiteral("_extractModFilesIsolate due read and decode, %1, error").arg(archive),
          error);
    if (unreadableArchiveHook()) {
        unreadableArchiveHook()(archive);
    }
    if (read && !removeIfSameFile(archive, *read) && QFileInfo::exists(archive)) {
        log.w(kModRepoTag, QStringLiteral("unreadable archive %1 kept").arg(archive),
              QStringLiteral("another file stands at its name"));
    }
}

} // namespace

bool entriesStayInside(WindowsNameIndex &names, const QString &folder,
                       const QList<ModArchiveEntry> &entries) {
    for (const ModArchiveEntry &entry : entries) {
        const std::optional<QString> target = names.resolve(entry.name);
        if (!target || !isInsideFolder(folder, entry.isDir ? *target : QFileInfo(*target).path())) {
            log.w(kModRepoTag,
                  QStringLiteral("_extractModFilesIsolate due %1/%2, error").arg(folder, entry.name),
                  QStringLiteral("it leads out of the folder"));
            return false;
        }
    }
    return true;
}

ModArchiveListing listModArchive(const QString &archive) {
    ModArchiveListing listing;
    OpenedArchive opened(archive);
    listing.identity = opened.identity();
    QuaZip &zip = opened.zip();
    if (!opened.open()) {
        listing.error = QStringLiteral("cannot open the archive (zip error %1)").arg(zip.getZipError());
        return listing;
    }
    listing.safe = true;
    quint64 declared = 0;
    const quint64 overLimit = quint64(opened.unpackLimit()) + 1;
    QuaZipFileInfo64 info;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (listing.entries.size() == modJournalMostFiles()) {
            listing.safe = false;
            listing.error = QStringLiteral("it holds more entries than the placing journal can record");
            listing.readable = true;
            return listing;
        }
        if (!zip.getCurrentFileInfo(&info)) {
            listing.error = QStringLiteral("cannot read an entry of the directory");
            return listing;
        }
        const std::optional<QString> name = safeEntryName(info);
        if (!name) {
            listing.safe = false;
            listing.error = QStringLiteral("entry leaves its folder or names what Windows cannot hold: ") +
                            QString(info.name.left(kShownNameUnits)).replace(QChar(0), QStringLiteral("\\0"));
        }
        // Saturates past the limit: the sizes are the archive's word.
        declared = std::min(declared + std::min<quint64>(info.uncompressedSize, overLimit), overLimit);
        if (declared == overLimit) {
            listing.safe = false;
            listing.error = QStringLiteral("it unpacks to more than its size allows");
        }
        const bool isDir = info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
        listing.entries.append({name.value_or(QString()), isDir});
    }
    if (zip.getZipError() != 0) {
        listing.error = QStringLiteral("cannot decode the directory (zip error %1)").arg(zip.getZipError());
        return listing;
    }
    listing.readable = true;
    return listing;
}

std::optional<QList<PlacedFile>> hashModArchive(const QString &archive) {
    OpenedArchive opened(archive);
    QuaZip &zip = opened.zip();
    if (!opened.open()) {
        dropUnreadableArchive(archive, opened.identity(),
                              QStringLiteral("zip error %1").arg(zip.getZipError()));
        return std::nullopt;
    }
    QList<PlacedFile> files;
    std::vector<char> buffer(kChunkSize);
    qint64 budget = opened.unpackLimit();
    QuaZipFileInfo64 info;
    qsizetype count = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++count) {
        const std::optional<QString> name = count < modJournalMostFiles() && zip.getCurrentFileInfo(&info)
                                                ? safeEntryName(info)
                                                : std::nullopt;
        if (!name || info.uncompressedSize > quint64(std::max<qint64>(budget, 0))) {
            return std::nullopt;
        }
        if (info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'))) {
            continue;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        const EntryError error = hashEntryBytes(zip, hash, buffer, budget);
        if (error.result != EntryResult::written) {
            zip.close();
            dropUnreadableArchive(archive, opened.identity(), error.text);
            return std::nullopt;
        }
        files.append({*name, QString::fromLatin1(hash.result().toHex())});
    }
    if (zip.getZipError() != 0) {
        zip.close();
        dropUnreadableArchive(archive, opened.identity(),
                              QStringLiteral("zip error %1").arg(zip.getZipError()));
        return std::nullopt;
    }
    return files;
}

std::optional<int> freePartNumber(WindowsNameIndex &names, const QList<ModArchiveEntry> &entries) {
    return firstFreePartNumber([&](int number) {
        return std::any_of(entries.begin(), entries.end(), [&](const ModArchiveEntry &entry) {
            return !entry.isDir && !names.variants(partName(entry.name, number)).isEmpty();
        });
    });
}

QSet<QString> extractModFilesIsolate(const QString &archive, const QStringList &folders,
                                     const QHash<QString, int> &partNumbers) {
    log.d(kModRepoTag, QStringLiteral("_extractModFilesIsolate from %1 to [%2]")
                           .arg(archive, folders.join(QStringLiteral(", "))));
    QSet<QString> failed;
    const ModArchiveListing listing = listModArchive(archive);
    if (!listing.readable) {
        dropUnreadableArchive(archive, listing.identity, listing.error);
        return QSet<QString>(folders.begin(), folders.end());
    }
    if (!listing.safe) {
        log.w(kModRepoTag, QStringLiteral("_extractModFilesIsolate package error, %1").arg(archive),
              listing.error);
        return QSet<QString>(folders.begin(), folders.end());
    }
    OpenedArchive opened(archive);
    QuaZip &zip = opened.zip();
    if (opened.identity() != listing.identity) {
        log.w(kModRepoTag, QStringLiteral("_extractModFilesIsolate package error, %1").arg(archive),
              QStringLiteral("another file came to its name after it was listed"));
        return QSet<QString>(folders.begin(), folders.end());
    }
    if (!opened.open()) {
        dropUnreadableArchive(archive, opened.identity(),
                              QStringLiteral("zip error %1").arg(zip.getZipError()));
        return QSet<QString>(folders.begin(), folders.end());
    }
    QList<QStringList> createdPerFolder;
    for (const QString &folder : folders) {
        log.v(kModRepoTag, QStringLiteral("_extractModFilesIsolate loop from %1 to %2").arg(archive, folder));
        if (folder.isEmpty()) {
            continue;
        }
        if (!QFileInfo(folder).isDir()) {
            log.w(kModRepoTag, QStringLiteral("_extractModFilesIsolate destPath not exist, ") + folder);
            failed.insert(folder);
            continue;
        }
        FolderUnpack unpack(folder, opened.unpackLimit());
        const std::optional<int> partNumber = partNumbers.contains(folder)
                                                  ? partNumbers.value(folder)
                                                  : freePartNumber(unpack.names, listing.entries);
        if (!partNumber) {
            log.w(kModRepoTag, QStringLiteral("_extractModFilesIsolate due %1, error").arg(folder),
                  QStringLiteral("every part's name is taken"));
        }
        if (!partNumber || !entriesStayInside(unpack.names, folder, listing.entries)) {
            failed.insert(folder);
            continue;
        }
        unpack.partNumber = *partNumber;
        bool folderFailed = false;
        QString readError;
        const bool readable = extractInto(zip, listing.entries, unpack, folderFailed, readError);
        const QStringList &created = unpack.created;
        createdPerFolder.append(created);
        if (!readable) {
            zip.close();
            dropUnreadableArchive(archive, opened.identity(), readError);
            for (const QStringList &each : createdPerFolder) {
                takeBack(each);
            }
            return QSet<QString>(folders.begin(), folders.end());
        }
        if (folderFailed) {
            takeBack(created);
            failed.insert(folder);
        }
    }
    return failed;
}

void setUnreadableArchiveHook(std::function<void(const QString &archive)> hook) {
    unreadableArchiveHook() = std::move(hook);
}

} // namespace stelo
