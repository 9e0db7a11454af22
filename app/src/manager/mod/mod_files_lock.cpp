/*
 * Takes the mod files lock in two steps: a mutex for this process's threads, held from
 * construction to destruction, then a file lock in the folder that holds downloadDir, for other
 * processes. When that folder cannot be made no file lock is tried, and held() and busy() are both
 * false while the mutex stays held.
 */
#include "manager/mod/mod_files_lock.h"

#include "manager/mod/mod_log_tags.h"
#include "utils/log/fe_log.h"

#include <QDir>
#include <QFileInfo>

namespace stelo {
namespace {

// flock's lock belongs to the open file: threads of one process need their own exclusion.
std::mutex &inProcessLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

ModFilesLock::ModFilesLock(const QString &downloadDir, bool wait)
    : m_inProcess(inProcessLock()) {
    // absolutePath of the cleaned downloadDir is its parent folder, the own data folder shared by
    // every game's download dir.
    const QString ownData = QFileInfo(QDir::cleanPath(downloadDir)).absolutePath();
    if (!QDir().mkpath(ownData)) {
        log.w(kModFilesTag, QStringLiteral("lock mod files error"), QStringLiteral("cannot make ") + ownData);
        return;
    }
    m_file.emplace(QDir(ownData).filePath(kModFilesLockName).toStdString(), wait);
    if (m_file->status() == win32::FileLock::Status::failed) {
        log.w(kModFilesTag, QStringLiteral("lock mod files error"), QString::fromStdString(m_file->error()));
    }
}

bool ModFilesLock::held() const {
    return m_file && m_file->status() == win32::FileLock::Status::held;
}

bool ModFilesLock::busy() const {
    return m_file && m_file->status() == win32::FileLock::Status::busy;
}

} // namespace stelo
