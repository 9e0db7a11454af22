/*
 * Implements the header's moves and writes without acting through a link that leads out of the
 * game folder. A move goes through StagedMove: a rename that never replaces, or, across file
 * systems, an empty target claimed first and then a copy synced to disk. movePath runs the
 * caller's settled check between making the target whole and deleting the source. A write goes to
 * a part file beside its target, opened only when new, and is then renamed into place. The two
 * hooks are process-wide statics that tests set; while they are empty, reached and commitBeside
 * add nothing.
 */
#include "manager/mod/safe_file_ops.h"

#include "utils/http/file_download.h"
#include "utils/log/fe_log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <system_error>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelo {
namespace {

namespace fs = std::filesystem;

// ".99.part" is 8 units, and at most 100 numbers keeps every number at two digits or fewer, so no
// part name outgrows its target's by more than kMostPartSuffixUnits.
static_assert(kMostPartSuffixUnits == sizeof(".99.part") - 1 && kPartNumbers <= 100);

// A function-local static is built on first use, so a test may set the hook whatever order the
// statics of other files are built in.
std::function<void(MoveStep)> &moveStepHook() {
    static std::function<void(MoveStep)> hook;
    return hook;
}

std::function<void(const QString &)> &partWrittenHook() {
    static std::function<void(const QString &)> hook;
    return hook;
}

void reached(MoveStep step) {
    if (moveStepHook()) {
        moveStepHook()(step);
    }
}

fs::path toPath(const QString &path) {
    return fs::path(path.toStdString());
}

// The real path of path's deepest existing ancestor (path itself when it exists).
QString realExistingAncestor(const QString &path) {
    QString current = QDir::cleanPath(path);
    while (!current.isEmpty()) {
        const QFileInfo info(current);
        if (info.exists()) {
            return info.canonicalFilePath();
        }
        const QString parent = info.path();
        if (parent == current) {
            break;
        }
        current = parent;
    }
    return QString();
}

void setError(QString *error, const std::error_code &code) {
    if (error != nullptr) {
        *error = QString::fromStdString(code.message());
    }
}

// O_NOFOLLOW means a link is never opened and synced in place of its target. errno is read before
// close so that close cannot overwrite it.
bool syncPath(const fs::path &path, bool isFolder, std::error_code &code) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (isFolder ? O_DIRECTORY : 0));
    if (fd < 0 || ::fsync(fd) != 0) {
        code = std::error_code(errno, std::generic_category());
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    ::close(fd);
    return true;
}

// Puts a fresh copy on disk, every file and folder of it and its entry in its parent folder, so
// that deleting the original afterwards cannot leave an empty copy after a power cut.
bool syncCopy(const fs::path &to, std::error_code &code) {
    // Only regular files and folders are synced, so links in the tree are skipped. The folder
    // itself and then its parent are synced last, so the entry of to is on disk only once
    // everything below it is.
    if (fs::is_directory(fs::symlink_status(to, code))) {
        for (fs::recursive_directory_iterator it(to, code), end; !code && it != end; it.increment(code)) {
            const fs::file_status status = it->symlink_status(code);
            if (!code && (fs::is_regular_file(status) || fs::is_directory(status)) &&
                !syncPath(it->path(), fs::is_directory(status), code)) {
                return false;
            }
        }
        if (code || !syncPath(to, true, code)) {
            return false;
        }
    } else if (fs::is_regular_file(fs::symlink_status(to, code)) && !syncPath(to, false, code)) {
        return false;
    }
    // A link at to reaches this point too and only has its parent folder synced.
    return !code && syncPath(to.parent_path(), true, code);
}

// Renames from to to unless something stands at to, which is never replaced.
void renameNoReplace(const fs::path &from, const fs::path &to, std::error_code &code) {
    code.clear();
    // RENAME_NOREPLACE fails with EEXIST instead of replacing. EINVAL or ENOSYS means the flag is
    // unsupported, and only then does the fallback run.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        code = std::error_code(errno, std::generic_category());
        return;
    }
    // A file system without the flag: only the moment between the look and the rename is open.
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(to, ignored))) {
        code = std::make_error_code(std::errc::file_exists);
        return;
    }
    fs::rename(from, to, code);
}

// Makes to as an empty file or folder of from's kind (a link as its copy), failing when anything
// stands there: what a failed copy deletes afterwards is then its own, never what another
// settler put there meanwhile.
bool claimTarget(const fs::path &from, const fs::path &to, std::error_code &code) {
    // mkdir returns 0 rather than a descriptor, so the value is closed only for a file. Both are
    // made with owner-only modes and O_EXCL, so an existing entry or link at to makes the claim
    // fail.
    const fs::file_status status = fs::symlink_status(from, code);
    if (code) {
        return false;
    }
    if (fs::is_symlink(status)) {
        fs::copy_symlink(from, to, code);
        return !code;
    }
    const int fd = fs::is_directory(status)
                       ? ::mkdir(to.c_str(), 0700)
                       : ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        code = std::error_code(errno, std::generic_category());
        return false;
    }
    if (!fs::is_directory(status)) {
        ::close(fd);
    }
    return true;
}

// Copies from to to without following links and puts the copy on disk; on failure nothing of the
// copy is left at to.
bool copyWhole(const QString &from, const QString &to, QString *error) {
    std::error_code code;
    if (!claimTarget(toPath(from), toPath(to), code)) {
        setError(error, code);
        return false;
    }
    const fs::file_status status = fs::symlink_status(toPath(from), code);
    if (!code && fs::is_directory(status)) {
        // Copies into the folder claimTarget just made, keeping links as links; the folder's own
        // mode is then taken from from.
        fs::copy(toPath(from), toPath(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 code);
        if (!code) {
            fs::permissions(toPath(to), status.permissions(), code);
        }
    } else if (!code && !fs::is_symlink(status)) {
        // overwrite_existing is needed because claimTarget already left an empty file at to, and
        // copy_file would otherwise fail with file_exists.
        fs::copy_file(toPath(from), toPath(to), fs::copy_options::overwrite_existing, code);
    }
    if (!code) {
        syncCopy(toPath(to), code);
    }
    if (code) {
        setError(error, code);
        std::error_code ignored;
        // Reached only after a successful claim, so what is removed is the copy this call made.
        fs::remove_all(toPath(to), ignored);
        return false;
    }
    return true;
}

} // namespace

// Canonical paths resolve links. Comparing against base plus '/' keeps "/g/modx" from counting as
// inside "/g/mod". A base that does not exist gives an empty path and false.
bool isInsideFolder(const QString &base, const QString &path) {
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString realPath = realExistingAncestor(path);
    if (realBase.isEmpty() || realPath.isEmpty()) {
        return false;
    }
    return realPath == realBase || realPath.startsWith(realBase + QLatin1Char('/'));
}

// The text of folder must start with base. Each component is then checked with isInsideFolder
// before anything below it is made, so an existing link leading out stops the walk. For base "/g"
// and folder "/g/a/b" the steps are a, then b. created must be non-null whenever a folder is made.
bool createFolderInside(const QString &base, const QString &folder, QStringList *created) {
    const QString cleanBase = QDir::cleanPath(base);
    const QString cleanFolder = QDir::cleanPath(folder);
    if (cleanFolder != cleanBase && !cleanFolder.startsWith(cleanBase + QLatin1Char('/'))) {
        return false;
    }
    QString current = cleanBase;
    for (const QString &name :
         cleanFolder.mid(cleanBase.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + name;
        if (!isInsideFolder(base, current)) {
            return false;
        }
        if (pathExists(current)) {
            continue;
        }
        if (!QDir().mkdir(current)) {
            return false;
        }
        created->append(current);
    }
    return QFileInfo(cleanFolder).isDir() && isInsideFolder(base, cleanFolder);
}

bool removePathNoFollow(const QString &path, QString *error) {
    std::error_code code;
    // remove_all removes a link itself, not its target. Nothing at path counts as success.
    fs::remove_all(toPath(path), code);
    if (code) {
        setError(error, code);
        return false;
    }
    return true;
}

// Parents are made first. Only a cross-device failure falls back to a copy; any other failure,
// such as something standing at to, returns with nothing made.
std::optional<StagedMove> StagedMove::start(const QString &from, const QString &to, QString *error) {
    std::error_code code;
    fs::create_directories(toPath(to).parent_path(), code);
    if (code) {
        setError(error, code);
        return std::nullopt;
    }
    renameNoReplace(toPath(from), toPath(to), code);
    const bool renamed = !code;
    if (!renamed && code != std::errc::cross_device_link) {
        setError(error, code);
        return std::nullopt;
    }
    if (!renamed && !copyWhole(from, to, error)) {
        return std::nullopt;
    }
    reached(MoveStep::whole);
    return StagedMove(from, to, renamed);
}

// After a rename from is already gone, so only a copied move deletes it. The hook marks each crash
// point on the way.
bool StagedMove::finish(QString *error) const {
    reached(MoveStep::settled);
    if (!m_renamed && !removePathNoFollow(m_from, error)) {
        return false;
    }
    reached(MoveStep::removed);
    return true;
}

// Renames back without replacing, or removes the copy; errors are ignored, since there is no
// caller left to report them to.
void StagedMove::takeBack() const {
    std::error_code code;
    if (m_renamed) {
        renameNoReplace(toPath(m_to), toPath(m_from), code);
    } else {
        fs::remove_all(toPath(m_to), code);
    }
}

bool movePath(const QString &from, const QString &to, QString *error, const std::function<bool()> &settled) {
    const std::optional<StagedMove> move = StagedMove::start(from, to, error);
    if (!move) {
        return false;
    }
    if (!settled()) {
        if (error != nullptr) {
            *error = QStringLiteral("the move could not be recorded");
        }
        move->takeBack();
        return false;
    }
    return move->finish(error);
}

// The loop has no bound: it ends only when a move succeeds, or when a failure cannot be blamed on
// something standing at the candidate.
std::optional<QString> moveToFreeName(const QString &from, const std::function<QString(int)> &candidate,
                                      QString *error) {
    for (int number = 0;; ++number) {
        const QString to = candidate(number);
        bool whole = false;
        // settled runs only once start has made to whole, so this flag tells a failure in finish
        // apart from a name that was already taken.
        const auto madeWhole = [&whole] {
            whole = true;
            return true;
        };
        if (movePath(from, to, error, madeWhole)) {
            return to;
        }
        // A move stopped before to was whole leaves nothing of its own there: what stands at to
        // was there, or came while the move ran, and stays; the next name is tried.
        if (whole || !pathExists(to)) {
            return std::nullopt;
        }
    }
}

// errno is read right after mkdir; EEXIST moves on to the next number, and any other failure ends
// the loop. When create_directories fails, mkdir is never called and code carries the error.
std::optional<QString> makeFreeFolder(const std::function<QString(int)> &candidate, QString *error) {
    for (int number = 0;; ++number) {
        const QString folder = candidate(number);
        std::error_code code;
        fs::create_directories(toPath(folder).parent_path(), code);
        if (!code && ::mkdir(toPath(folder).c_str(), 0700) == 0) {
            return folder;
        }
        if (code || errno != EEXIST) {
            setError(error, code ? code : std::error_code(errno, std::generic_category()));
            return std::nullopt;
        }
    }
}

// "a/dxgi.dll", 2: slash 1, dot 6 > 2, so "a/dxgi.2.dll". "a/README" has no dot, so at = size and
// the result is "a/README.2". "a/.hidden": dot 2 is not > 2, so "a/.hidden.2".
QString numberedName(const QString &path, int number) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype at = dot > slash + 1 ? dot : path.size();
    return path.left(at) + QLatin1Char('.') + QString::number(number) + path.mid(at);
}

// "dxgi.dll", 3 gives "dxgi.dll.3.part".
QString partName(const QString &target, int number) {
    return QStringLiteral("%1.%2.part").arg(target).arg(number);
}

std::optional<int> firstFreePartNumber(const std::function<bool(int)> &taken) {
    for (int number = 0; number < kPartNumbers; ++number) {
        if (!taken(number)) {
            return number;
        }
    }
    return std::nullopt;
}

// Names are case-folded, matching partsBeside's case-insensitive match, so a part differing only
// in case counts as taken.
std::optional<int> freePartNumber(const QString &target) {
    QSet<QString> standing;
    for (const QString &part : partsBeside(target)) {
        standing.insert(QFileInfo(part).fileName().toCaseFolded());
    }
    const QString name = QFileInfo(target).fileName();
    return firstFreePartNumber(
        [&](int number) { return standing.contains(partName(name, number).toCaseFolded()); });
}

bool openPart(const QString &part, QFile &out) {
    out.setFileName(part);
    // NewOnly refuses anything already at part, a link included.
    return out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

// On failure out keeps the last name tried, so its errorString describes that attempt.
bool openBeside(const QString &target, QFile &out) {
    for (int number = 0; number < kPartNumbers; ++number) {
        if (openPart(partName(target, number), out)) {
            return true;
        }
    }
    return false;
}

// The hook runs with the part whole and not yet renamed.
bool commitBeside(const QString &part, const QString &target, QString *error) {
    if (partWrittenHook()) {
        partWrittenHook()(part);
    }
    return renameReplacing(part, target, error);
}

QStringList partsBeside(const QString &target) {
    const QFileInfo info(target);
    // The file name is escaped so that its dots match literally. \d+ takes any count of digits, so
    // parts numbered above 99 are listed as well.
    const QRegularExpression partName(
        QStringLiteral("^%1\\.\\d+\\.part$").arg(QRegularExpression::escape(info.fileName())),
        QRegularExpression::CaseInsensitiveOption);
    const QDir folder = info.dir();
    QStringList parts;
    for (const QString &entry :
         folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (partName.match(entry).hasMatch()) {
            parts.append(folder.filePath(entry));
        }
    }
    return parts;
}

void removeLeftPart(const QString &part, const QString &tag) {
    if (QFile::remove(part)) {
        log.d(tag, QStringLiteral("removed the part a crash left, ") + part);
    }
}

// error is written without a null check and must be given.
bool writeFileBeside(const QString &path, const QByteArray &bytes, QString *error) {
    QFile out;
    if (!openBeside(path, out)) {
        *error = out.errorString();
        return false;
    }
    // Flushing before close makes a short write to disk show here rather than go unseen.
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    *error = out.errorString();
    out.close();
    if (!written || !commitBeside(out.fileName(), path, error)) {
        // The part is removed so that a failed write leaves nothing beside path.
        QFile::remove(out.fileName());
        return false;
    }
    return true;
}

// Short-circuits: commit runs only after every byte was taken and flushed. An uncommitted
// QSaveFile discards its temporary file.
bool commitWhole(QSaveFile &file, const QByteArray &bytes) {
    return file.write(bytes) == bytes.size() && file.flush() && file.commit();
}

// create_symlink fails when anything already stands at part. On a failed commit, fs::remove
// deletes the link itself.
bool placeLinkBeside(const QString &path, const QString &text, const QString &part, QString *error) {
    std::error_code code;
    fs::create_symlink(toPath(text), toPath(part), code);
    if (code) {
        setError(error, code);
        return false;
    }
    if (!commitBeside(part, path, error)) {
        fs::remove(toPath(part), code);
        return false;
    }
    return true;
}

std::optional<QString> linkText(const QString &path) {
    std::error_code code;
    // read_symlink fails when path is not a link, which gives nothing.
    const fs::path text = fs::read_symlink(toPath(path), code);
    if (code) {
        return std::nullopt;
    }
    return QString::fromStdString(text.string());
}

bool pathExists(const QString &path) {
    std::error_code code;
    // symlink_status does not follow the link, so a dangling link still counts as existing.
    return fs::exists(fs::symlink_status(toPath(path), code));
}

// Replaces any earlier hook; an empty function turns it off.
void setMoveStepHook(std::function<void(MoveStep)> hook) {
    moveStepHook() = std::move(hook);
}

void setPartWrittenHook(std::function<void(const QString &)> hook) {
    partWrittenHook() = std::move(hook);
}

} // namespace stelo
