#pragma once

// Placing, removal and the start-up clean-up decide and act on a game folder's files under one
// lock that every instance of the application sees, so that a second instance never settles a
// record while the first is still writing it. The lock file lies in our own data folder, beside
// the games' mod download folders, where neither a game folder nor its links lead.

#include "win32/file_lock.h"

#include <QString>

#include <mutex>
#include <optional>

namespace stelo {

inline const QString kModFilesLockName = QStringLiteral("mod_files.lock");

class ModFilesLock {
public:
    // Takes the lock of the own data folder that holds downloadDir. The threads of this process
    // always wait for each other; another process is waited for only when wait is set.
    explicit ModFilesLock(const QString &downloadDir, bool wait = true);

    bool held() const;
    // Another process holds it.
    bool busy() const;

private:
    std::unique_lock<std::mutex> m_inProcess;
    std::optional<win32::FileLock> m_file;
};

} // namespace stelo
