#pragma once

// Opens the local database once during start-up and hands it to the managers that read and
// write it (the game library, the mod repository, the video library).

#include "manager/base/base_async_mgr.h"
#include "manager/database/local_database.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace stelo {

class DatabaseManager : public BaseAsyncMgr {
    Q_OBJECT

public:
    static DatabaseManager &getInstance();

    // A manager whose database lives in the given folder rather than in the application-support
    // folder; for tests. The application uses getInstance().
    explicit DatabaseManager(QString folder);
    ~DatabaseManager() override;

    // The database file: the instance name "default" with the extension that tells what it is.
    static QString fileName() { return QStringLiteral("default.sqlite"); }

    // The open database. Throws std::logic_error before start-up opened it, or when it failed to.
    LocalDatabase &database() const;
    // At the application's end: closes the open database, waiting at most bound (see
    // LocalDatabase::close), or one whose open is under way once that open has ended. False when
    // the bound ran out first; true also when none was started.
    bool close(std::chrono::milliseconds bound);

protected:
    QCoro::Task<> initInternal() override;

private:
    DatabaseManager();

    std::optional<QString> m_folder;
    // Made before its open starts: a close at the application's end then waits for an open
    // under way, rather than the process ending while the database thread still works.
    std::unique_ptr<LocalDatabase> m_database;
    bool m_opened = false;
};

} // namespace stelo
