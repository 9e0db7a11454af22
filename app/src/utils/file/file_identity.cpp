#include "utils/file/file_identity.h"

#include <QFile>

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

} // namespace stelo
