/*
 * Gives each SQLite connection its own Qt registration name, and removes that registration when
 * the object goes.
 */
#include "manager/database/sqlite_connection.h"

#include <atomic>

namespace stelo {
namespace {

QString nextConnectionName() {
    // Atomic, so connections made on different threads still get distinct names.
    static std::atomic<int> counter{0};
    return QStringLiteral("stelo-local-database-%1").arg(++counter);
}

} // namespace

SqliteConnection::SqliteConnection(const QString &filePath)
    : name(nextConnectionName())
    , database(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name)) {
    database.setDatabaseName(filePath);
}

SqliteConnection::~SqliteConnection() {
    database.close();
    // The handle is dropped before removeDatabase, so no copy of the named connection is still
    // held when it is removed.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

} // namespace stelo
