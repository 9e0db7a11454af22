#include "manager/database/schema_migrations.h"

#include "manager/database/database_error.h"
#include "utils/log/fe_log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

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

void execute(QSqlDatabase &connection, const QString &sql) {
    QSqlQuery query(connection);
    if (!query.exec(sql)) {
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

void apply(QSqlDatabase &connection, const Migration &migration) {
    if (!connection.transaction()) {
        throw DatabaseError(QStringLiteral("begin migration"), connection.lastError());
    }
    try {
        for (const QString &statement : migration.statements) {
            execute(connection, statement);
        }
        // A pragma takes no bound parameter; the number is our own constant.
        execute(connection, QStringLiteral("PRAGMA user_version = %1").arg(migration.version));
        if (!connection.commit()) {
            throw DatabaseError(QStringLiteral("commit migration"), connection.lastError());
        }
    } catch (...) {
        connection.rollback();
        throw;
    }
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
    for (const Migration &migration : migrations()) {
        if (migration.version > version) {
            apply(connection, migration);
            log.d("LocalDatabase", QStringLiteral("schema migrated to version %1").arg(migration.version));
        }
    }
}

} // namespace stelo
