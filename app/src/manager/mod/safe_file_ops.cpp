#include "manager/mod/safe_file_ops.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace stelo {
namespace {

namespace fs = std::filesystem;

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

} // namespace

bool isInsideFolder(const QString &base, const QString &path) {
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString realPath = realExistingAncestor(path);
    if (realBase.isEmpty() || realPath.isEmpty()) {
        return false;
    }
    return realPath == realBase || realPath.startsWith(realBase + QLatin1Char('/'));
}

bool ensureFolderInside(const QString &base, const QString &folder) {
    if (!isInsideFolder(base, folder)) {
        return false;
    }
    if (!QDir().mkpath(folder)) {
        return false;
    }
    return QFileInfo(folder).isDir() && isInsideFolder(base, folder);
}

bool removePathNoFollow(const QString &path, QString *error) {
    std::error_code code;
    fs::remove_all(toPath(path), code);
    if (code) {
        setError(error, code);
        return false;
    }
    return true;
}

bool movePath(const QString &from, const QString &to, QString *error) {
    std::error_code code;
    fs::create_directories(toPath(to).parent_path(), code);
    if (code) {
        setError(error, code);
        return false;
    }
    fs::rename(toPath(from), toPath(to), code);
    if (!code) {
        return true;
    }
    if (code != std::errc::cross_device_link) {
        setError(error, code);
        return false;
    }
    fs::copy(toPath(from), toPath(to), fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    if (code) {
        setError(error, code);
        fs::remove_all(toPath(to), code);
        return false;
    }
    return removePathNoFollow(from, error);
}

bool pathExists(const QString &path) {
    std::error_code code;
    return fs::exists(fs::symlink_status(toPath(path), code));
}

} // namespace stelo
