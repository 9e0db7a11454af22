/*
 * Checks a downloaded OTA module file against its offer, by exact size and case-insensitive MD5,
 * and can copy it into a fresh folder from which an installer may be run. Each public coroutine
 * first resolves the offer's file name to a path under the module's data folder, refusing names
 * that are not plain. It then passes the offer as JSON text to a worker function through _compute,
 * and the worker parses it back. A download that does not match is deleted. Failures are thrown
 * inside the worker and turned into false or an empty result there, with a failed copy write kept
 * apart as notWritten so the download is not thrown away.
 */
#include "manager/ota/ota_file_check.h"

#include "manager/ota/ota_leftovers.h"
#include "manager/ota/ota_log_tag.h"
#include "utils/async/compute.h"
#include "utils/download/plain_file_name.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <stdexcept>

namespace stelo {
namespace {

// Reads in pieces of 1 MiB, so memory use does not grow with the file's size.
constexpr qint64 kReadChunk = 1 << 20;

QString moduleText(const OTAInfo &info) {
    return info.moduleType ? toText(*info.moduleType) : QStringLiteral("null");
}

// The byte count and the lowercase hex MD5 of what was read.
struct ReadDigest {
    qint64 length = 0;
    QString md5;
};

// The installer copy could not be made: nothing is known against the downloaded file.
struct CopyNotWritten : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The message is "what: error", or just what when there is no error text.
[[noreturn]] void copyNotWritten(const QString &what, const QString &error = QString()) {
    throw CopyNotWritten((error.isEmpty() ? what : what + QStringLiteral(": ") + error).toStdString());
}

// Where the bytes read go besides the digest.
using ReadSink = std::function<void(QByteArrayView)>;

// The MD5 of the bytes read to the end of the file; with a sink, each piece read is given to it
// before it counts, so the digest is that of the bytes the sink took.
ReadDigest readWhole(QFile &file, const ReadSink &sink = {}) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Left uninitialized because every piece is overwritten by read before use.
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    ReadDigest read;
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        // A read error throws, and the worker wrappers turn it into a failed result.
        if (got < 0) {
            throw std::runtime_error(file.errorString().toStdString());
        }
        if (got == 0) {
            break;
        }
        // If the sink throws, reading stops before that piece is hashed.
        if (sink) {
            sink(QByteArrayView(buffer.constData(), got));
        }
        hash.addData(QByteArrayView(buffer.constData(), got));
        read.length += got;
    }
    read.md5 = QString::fromLatin1(hash.result().toHex());
    return read;
}

// Whether what was read is the offered file; a mismatch is logged.
bool matchesOffer(const OTAInfo &info, const ReadDigest &read) {
    log.d(kSteloOtaTag, QStringLiteral("_checkFile %1 File already exists Size: %2 bytes md5Hash:%3")
                            .arg(moduleText(info))
                            .arg(read.length)
                            .arg(read.md5));
    // The size must match exactly, while the MD5 text ignores case, so "AB12" and "ab12" match.
    if (read.length == info.size && read.md5.compare(info.md5, Qt::CaseInsensitive) == 0) {
        return true;
    }
    log.w(kSteloOtaTag, QStringLiteral("fileSize %1, otaInfo.size %2, md5Hash %3, otaInfo.md5 %4, not match")
                            .arg(read.length)
                            .arg(info.size)
                            .arg(read.md5, info.md5));
    return false;
}

// A failed deletion is only logged; the caller still treats the file as not matching.
void removeMismatch(const QString &path) {
    if (!QFile::remove(path)) {
        log.w(kSteloOtaTag, QStringLiteral("deleteOldFile error, cannot remove ") + path);
    }
}

// Opens the downloaded file; false when there is none.
bool openDownloaded(QFile &file, const OTAInfo &info) {
    if (!file.exists()) {
        log.d(kSteloOtaTag, QStringLiteral("_checkFile %1  File does not exist").arg(moduleText(info)));
        return false;
    }
    // A file that exists but cannot be opened throws, rather than counting as absent.
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file.errorString().toStdString());
    }
    return true;
}

bool checkFile(const OTAInfo &info) {
    QFile file(info.fileName);
    if (!openDownloaded(file, info)) {
        return false;
    }
    const ReadDigest read = readWhole(file);
    file.close();
    if (matchesOffer(info, read)) {
        return true;
    }
    removeMismatch(info.fileName);
    return false;
}

// Throws when the text is not a JSON object, so a bad offer ends as a failed check.
OTAInfo offerFromJson(const QString &offerJson) {
    const QJsonDocument document = QJsonDocument::fromJson(offerJson.toUtf8());
    if (!document.isObject()) {
        throw std::runtime_error("the offer is not a JSON object");
    }
    return OTAInfo::fromJson(document.object());
}

// Moved whole to the worker; write is the injected writer each piece of the copy goes through.
struct InstallerCopyJob {
    // The offer with file_name holding the downloaded file's full path.
    QString offerJson;
    QString installers;
    QString module;
    bool sweepStale = false;
    InstallerCopyWriter write;
};

// The copy keeps the downloaded file's name (an installer may read it) and may be run, but is
// written by nothing after this. A copy that fails half way goes with its folder.
InstallerCopy copyInstaller(const InstallerCopyJob &job) {
    const OTAInfo info = offerFromJson(job.offerJson);
    if (job.sweepStale) {
        // Sweeps old copies before the download is opened, even when it turns out to be missing.
        sweepInstallerCopies(job.installers, job.module);
    }
    QFile source(info.fileName);
    if (!openDownloaded(source, info)) {
        return {};
    }
    // Of the file opened, whatever takes its name later.
    const QFileDevice::Permissions permissions = source.permissions();
    if (!QDir().mkpath(job.installers)) {
        copyNotWritten(QStringLiteral("cannot create ") + job.installers);
    }
    // The Xs are replaced with random characters, so each copy gets its own folder, which is
    // deleted on destruction until setAutoRemove(false); every throw or early return below takes
    // the partial copy with it.
    QTemporaryDir folder(job.installers + QLatin1Char('/') + job.module + QStringLiteral("-XXXXXX"));
    if (!folder.isValid()) {
        copyNotWritten(QStringLiteral("cannot create a folder in ") + job.installers, folder.errorString());
    }
    QFile copy(folder.filePath(QFileInfo(info.fileName).fileName()));
    // NewOnly makes the open fail rather than overwrite an existing file.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        copyNotWritten(copy.fileName(), copy.errorString());
    }
    const ReadDigest read = readWhole(source, [&](QByteArrayView bytes) {
        if (const std::optional<QString> error = job.write(copy, bytes)) {
            copyNotWritten(copy.fileName(), *error);
        }
    });
    source.close();
    if (!copy.flush()) {
        copyNotWritten(copy.fileName(), copy.errorString());
    }
    copy.close();
    // The digest is that of the bytes given to the copy. On a mismatch the download is deleted,
    // and the folder goes with the copy on return.
    if (!matchesOffer(info, read)) {
        removeMismatch(info.fileName);
        return {};
    }
    const QFileDevice::Permissions writable =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Clears every write bit of the source's permissions and keeps the rest.
    if (!copy.setPermissions(permissions & ~writable)) {
        copyNotWritten(copy.fileName(), copy.errorString());
    }
    // The folder is kept only after the copy is written, checked and made read-only.
    folder.setAutoRemove(false);
    log.d(kSteloOtaTag, QStringLiteral("_checkFile %1 the installer to run: %2, md5Hash:%3")
                            .arg(moduleText(info), copy.fileName(), read.md5));
    return {InstallerCopy::Result::copied, copy.fileName()};
}

// CopyNotWritten derives from std::runtime_error, so it must be caught first. It gives notWritten
// and keeps the download; any other error, such as a read, open or parse failure, gives the
// default result.
InstallerCopy copyInstallerOnWorker(const InstallerCopyJob &job) {
    try {
        return copyInstaller(job);
    } catch (const CopyNotWritten &error) {
        log.e(kSteloOtaTag,
              QStringLiteral("the installer copy could not be written, the download is kept: ") +
                  QString::fromUtf8(error.what()));
        return {InstallerCopy::Result::notWritten, QString()};
    } catch (const std::exception &error) {
        log.e(kSteloOtaTag, QStringLiteral("checkOtaFile error ") + QString::fromUtf8(error.what()));
        return {};
    }
}

// The offer with file_name holding the full path of the module's file; none for a file name
// that is not a plain name.
std::optional<OTAInfo> locatedOffer(ModuleType owner, OTAInfo info) {
    // A rejected name gives nullopt here and a failed or empty result in the coroutines, without
    // reaching the worker.
    const auto path = otaFilePath(owner, info);
    if (!path) {
        log.w(kSteloOtaTag, QStringLiteral("_checkFile %1 file name is not a plain name: %2")
                                .arg(moduleText(info), info.fileName));
        return std::nullopt;
    }
    info.fileName = *path;
    log.d(kSteloOtaTag, QStringLiteral("_checkFile ") + moduleText(info));
    return info;
}

} // namespace

// The module's folder name, under kOtaFolder.
QString otaModuleFolder(ModuleType owner) {
    return kOtaFolder + QLatin1Char('/') + moduleTypeName(owner);
}

// Nullopt when isPlainFileName rejects the name; otherwise the name is joined to the module's
// folder in the own data directory.
std::optional<QString> otaFilePath(ModuleType owner, const OTAInfo &info) {
    if (!isPlainFileName(info.fileName)) {
        return std::nullopt;
    }
    return WindowsUtils::getOwnDataDir(otaModuleFolder(owner)) + QLatin1Char('/') + info.fileName;
}

// False when nothing is held. The name, version, md5 and size must all be equal, and md5 is
// compared case-sensitively here, unlike in matchesOffer.
bool sameOffer(const std::optional<OTAInfo> &held, const OTAInfo &offer) {
    return held && held->fileName == offer.fileName && held->version == offer.version &&
           held->md5 == offer.md5 && held->size == offer.size;
}

// Any exception, including a bad offer or a read error, is logged and gives false.
bool checkOtaFileOnWorker(const QString &offerJson) {
    try {
        return checkFile(offerFromJson(offerJson));
    } catch (const std::exception &error) {
        log.e(kSteloOtaTag, QStringLiteral("checkOtaFile error ") + QString::fromUtf8(error.what()));
        return false;
    }
}

QCoro::Task<bool> checkOtaFileInBackground(ModuleType owner, OTAInfo info) {
    const std::optional<OTAInfo> located = locatedOffer(owner, std::move(info));
    if (!located) {
        co_return false;
    }
    // Sends the offer as text with file_name now holding the full path; the worker parses it back.
    co_return co_await _compute(&checkOtaFileOnWorker, located->toJson().toText(), kOtaCheckWorker);
}

// The default writer: a short write returns the file's error text, which the copy turns into
// notWritten.
std::optional<QString> writeToCopy(QFile &copy, QByteArrayView bytes) {
    if (copy.write(bytes.data(), bytes.size()) != bytes.size()) {
        return copy.errorString();
    }
    return std::nullopt;
}

QCoro::Task<InstallerCopy> copyInstallerInBackground(ModuleType owner, OTAInfo info, bool sweepStale,
                                                     InstallerCopyWriter write) {
    const std::optional<OTAInfo> located = locatedOffer(owner, std::move(info));
    if (!located) {
        co_return InstallerCopy{};
    }
    // The job carries the offer text, the installer copies folder, the module's name, the sweep
    // flag and the writer, all taken by the worker by value.
    InstallerCopyJob job{located->toJson().toText(), installerCopiesDir(), moduleTypeName(owner), sweepStale,
                         std::move(write)};
    co_return co_await _compute(&copyInstallerOnWorker, std::move(job), kOtaCheckWorker);
}

} // namespace stelo
