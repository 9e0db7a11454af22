/*
 * Opens the application's local database during start-up and keeps it for the other managers.
 * initInternal picks the folder (the test folder or the application-support folder), creates it,
 * and builds the LocalDatabase before awaiting its open. Only a successful open sets m_opened, so
 * database() refuses the object until then. close() can already reach an open that is under way.
 */
#include "manager/database/database_manager.h"

#include "manager/database/database_error.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

#include <QDir>

#include <stdexcept>

namespace stelo {

DatabaseManager &DatabaseManager::getInstance() {
    // Allocated once and never deleted, so the instance stays alive until the process ends.
    static auto *instance = new DatabaseManager();
    return *instance;
}

DatabaseManager::DatabaseManager() = default;

DatabaseManager::DatabaseManager(QString folder)
    : m_folder(std::move(folder)) {}

DatabaseManager::~DatabaseManager() = default;

LocalDatabase &DatabaseManager::database() const {
    // m_opened decides, not m_database: the object exists while the open runs and stays after a
    // failed open, but must not be handed out in either case.
    if (!m_opened) {
        throw std::logic_error("DatabaseManager.database is not initialised");
    }
    return *m_database;
}

bool DatabaseManager::close(std::chrono::milliseconds bound) {
    if (!m_database) {
        return true;
    }
    if (!m_database->close(bound)) {
        log.w(tag(), QStringLiteral("the database did not close within %1 ms").arg(bound.count()));
        return false;
    }
    return true;
}

QCoro::Task<> DatabaseManager::initInternal() {
    const QString folder = m_folder ? *m_folder : WindowsUtils::getApplicationSupportDir();
    if (!QDir().mkpath(folder)) {
        throw DatabaseError(QStringLiteral("cannot create the database folder ") + folder);
    }
    const QString filePath = folder + QLatin1Char('/') + fileName();
    const OwnerGuard guard(this);
    m_database = std::make_unique<LocalDatabase>();
    co_await guarded(guard, m_database->openFile(filePath));
    m_opened = true;
    log.d(tag(), "init end");
}

} // namespace stelo
