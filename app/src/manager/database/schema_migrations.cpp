#include "manager/database/schema_migrations.h"

#include "manager/database/database_error.h"
#include "manager/database/sqlite_connection.h"
#include "utils/log/fe_log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

namespace stelo {
namespace {

struct Migration {
    int version;
    QStringList statements;
};

// Columns follow the records' property order; long, int and bool are INTEGER, string is TEXT.
// The two unique indexes make a put replace the row holding the same key (INSERT OR REPLACE).
const QList<Migration> &migrations() {
    static const QList<Migration> list{
        {1,
         {
             QStringLiteral(R"(CREATE TABLE "LocalApp" (
                "id" INTEGER PRIMARY KEY AUTOINCREMENT,
                "addTimeMillis" INTEGER, "appId" TEXT, "appName" TEXT, "bgImageUri" TEXT,
                "configurationBackgroundUri" TEXT, "configurationImageUri" TEXT, "exeBaseName" TEXT,
                "exeCopyright" TEXT, "exeDesc" TEXT, "exeOriginName" TEXT, "exeProduceName" TEXT,
                "headerImageUri" TEXT, "iconPath" TEXT, "imageUri" TEXT, "installPath" TEXT,
                "installTimeMillis" INTEGER, "launchCmd" TEXT, "launchParams" TEXT, "newInstalled" INTEGER,
                "platformType" INTEGER, "select" INTEGER, "smallIcon" INTEGER, "uninstallCmd" TEXT,
                "use3D" INTEGER, "version" TEXT))"),
             QStringLiteral(R"(CREATE UNIQUE INDEX "appId" ON "LocalApp" ("appId"))"),
             QStringLiteral(R"(CREATE TABLE "SteloGameDao" (
                "id" INTEGER PRIMARY KEY AUTOINCREMENT,
                "backgroundImageUrl" TEXT, "configPathType" INTEGER, "configRelativePath" TEXT,
                "configStateCode" INTEGER, "configUrl" TEXT, "configVersion" INTEGER, "coverImageUrl" TEXT,
                "gameId" INTEGER, "gameName" TEXT, "gameSource" INTEGER, "gameType" INTEGER,
                "modRelativePath" TEXT, "modVersion" INTEGER, "platformGameId" TEXT, "platformGameSubId" TEXT,
                "platformType" INTEGER, "prefer3D" INTEGER, "showTag" INTEGER, "tutorialUrl" TEXT,
                "useConfigFile" INTEGER))"),
             QStringLiteral(R"(CREATE UNIQUE INDEX "gameId" ON "SteloGameDao" ("gameId"))"),
             QStringLiteral(R"(CREATE TABLE "Windows3DMedia" (
                "id" INTEGER PRIMARY KEY AUTOINCREMENT,
                "addTimestamp" INTEGER, "encodeFormat" TEXT, "fileSize" INTEGER, "is3D" INTEGER,
                "name" TEXT, "path" TEXT, "spliceType" INTEGER, "videoHeight" INTEGER, "videoLength" INTEGER,
                "videoThumbnailPath" TEXT, "videoWidth" INTEGER))"),
         }},
    };
    return list;
}

// SQLite's generic error: what a migration statement gives when the file's schema clashes
// with it (a table that already exists, a column that does not).
constexpr int kSqliteError = 1;

// A migration the file's schema refused: its version number does not tell what it holds.
class SchemaConflict : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

void execute(QSqlDatabase &connection, const QString &sql) {
    QSqlQuery query(connection);
    if (!query.exec(sql)) {
        if (sqlitePrimaryCode(query.lastError()) == kSqliteError) {
            throw SchemaConflict(query.lastError().databaseText());
        }
        throw DatabaseError(sql.simplified(), query.lastError());
    }
}

int storedVersion(QSqlDatabase &connection) {
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        throw DatabaseError(QStringLiteral("PRAGMA user_version"), query.lastError());
    }
    return query.value(0).toInt();
}

// A pragma takes no bound parameter; the number is our own constant.
void storeVersion(QSqlDatabase &connection, int version) {
    execute(connection, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void apply(QSqlDatabase &connection, const Migration &migration) {
    if (!connection.transaction()) {
        throw DatabaseError(QStringLiteral("begin migration"), connection.lastError());
    }
    try {
        for (const QString &statement : migration.statements) {
            execute(connection, statement);
        }
        storeVersion(connection, migration.version);
        if (!connection.commit()) {
            throw DatabaseError(QStringLiteral("commit migration"), connection.lastError());
        }
    } catch (...) {
        connection.rollback();
        throw;
    }
}

void applyAbove(QSqlDatabase &connection, int version) {
    for (const Migration &migration : migrations()) {
        if (migration.version > version) {
            apply(connection, migration);
            log.d("LocalDatabase", QStringLiteral("schema migrated to version %1").arg(migration.version));
        }
    }
}

// Every table, index and trigger with the statement that made it, in a fixed order.
QStringList schemaOf(QSqlDatabase &connection) {
    QSqlQuery query(connection);
    if (!query.exec(
            QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"))) {
        throw DatabaseError(QStringLiteral("read the schema"), query.lastError());
    }
    QStringList schema;
    while (query.next()) {
        schema.append(QStringList{query.value(0).toString(), query.value(1).toString(),
                                  query.value(2).toString(), query.value(3).toString().simplified()}
                          .join(QLatin1Char('\n')));
    }
    return schema;
}

// The version whose migrations make exactly the schema the file holds, found by applying them
// one by one to a database in memory; nothing when none does.
std::optional<int> versionOfSchema(QSqlDatabase &connection) {
    const QStringList schema = schemaOf(connection);
    SqliteConnection reference(QStringLiteral(":memory:"));
    try {
        if (!reference.database.open()) {
            throw DatabaseError(QStringLiteral("open"), reference.database.lastError());
        }
        if (schemaOf(reference.database) == schema) {
            return 0;
        }
        for (const Migration &migration : migrations()) {
            apply(reference.database, migration);
            if (schemaOf(reference.database) == schema) {
                return migration.version;
            }
        }
    } catch (const DatabaseError &error) {
        // The migrations fail on an empty database of their own: the fault is not the file's.
        throw DatabaseError(QStringLiteral("cannot build the schema to compare: ") +
                            QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// After a migration the file refused: the version whose schema its tables hold, stored in the
// file, so that what it holds is kept. A file whose tables match no version is damaged.
int repairVersion(QSqlDatabase &connection, const SchemaConflict &conflict) {
    const int stored = storedVersion(connection);
    const std::optional<int> matching = versionOfSchema(connection);
    if (!matching || *matching <= stored) {
        throw DatabaseError(
            QStringLiteral("schema version %1 does not match the tables (%2), nor does any other")
                .arg(stored)
                .arg(QString::fromUtf8(conflict.what())),
            true);
    }
    storeVersion(connection, *matching);
    log.w("LocalDatabase",
          QStringLiteral("schema version %1 did not match the tables (%2); set to %3, theirs")
              .arg(stored)
              .arg(QString::fromUtf8(conflict.what()))
              .arg(*matching));
    return *matching;
}

} // namespace

int latestSchemaVersion() {
    return migrations().last().version;
}

void migrateSchema(QSqlDatabase &connection) {
    const int version = storedVersion(connection);
    if (version > latestSchemaVersion()) {
        log.w("LocalDatabase", QStringLiteral("schema version %1 is newer than %2, used as it is")
                                   .arg(version)
                                   .arg(latestSchemaVersion()));
        return;
    }
    try {
        applyAbove(connection, version);
    } catch (const SchemaConflict &conflict) {
        applyAbove(connection, repairVersion(connection, conflict));
    }
}

} // namespace stelo
