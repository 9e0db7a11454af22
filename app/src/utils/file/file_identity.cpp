#include "utils/file/file_identity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stelo {

std::optional<FileIdentity> identityOfOpen(const QFileDevice &file) {
    struct stat status {};
    const int handle = file.handle();
    if (handle < 0 || ::fstat(handle, &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino};
}

bool removeIfSameFile(const QString &path, const FileIdentity &identity) {
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0 || FileIdentity{status.st_dev, status.st_ino} != identity) {
        return false;
    }
    return ::unlink(name.constData()) == 0;
}

QString folderIdentityOf(const QString &path) {
    struct statx info {};
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_TYPE | STATX_BTIME,
                &info) != 0 ||
        !S_ISDIR(info.stx_mode)) {
        return QString();
    }
    QString identity = QStringLiteral("%1:%2:%3")
                           .arg(info.stx_dev_major)
                           .arg(info.stx_dev_minor)
                           .arg(static_cast<quint64>(info.stx_ino));
    // An inode number freed by a deleted folder is soon given to a new one; its birth time tells
    // them apart where the file system keeps one.
    if ((info.stx_mask & STATX_BTIME) != 0) {
        identity += QStringLiteral(":%1.%2").arg(info.stx_btime.tv_sec).arg(info.stx_btime.tv_nsec);
    }
    return identity;
}

bool touchFolder(const QString &path) {
    return !path.isEmpty() && ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0) == 0;
}

bool identityTiesAlone(const QString &identity) {
    return identity.count(QLatin1Char(':')) == 3;
}

FolderIdentityMatch matchFolderIdentity(const QString &recorded, const QString &current) {
    if (!identityTiesAlone(recorded) || !identityTiesAlone(current)) {
        return FolderIdentityMatch::unknown;
    }
    // "major:minor:inode:birth": the birth time.
    const auto ownPart = [](const QString &identity) {
        return identity.section(QLatin1Char(':'), 3);
    };
    return ownPart(recorded) == ownPart(current) ? FolderIdentityMatch::same : FolderIdentityMatch::other;
}

} // namespace stelo
