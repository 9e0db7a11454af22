#include "manager/database/local_database.h"

#include "manager/database/database_error.h"
#include "manager/database/record_schemas.h"
#include "manager/database/schema_migrations.h"
#include "utils/log/fe_log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace stelo {
namespace {

const QString kLocalDatabaseTag = QStringLiteral("LocalDatabase");

// Runs a pragma and gives its first value (null for a pragma that gives none).
QVariant pragma(QSqlDatabase &connection, const QString &sql) {
    QSqlQuery query(connection);
    if (!query.exec(sql)) {
        throw DatabaseError(sql, query.lastError());
    }
    return query.next() ? query.value(0) : QVariant();
}

// A file whose pages are broken would otherwise fail later, in the middle of a write.
void checkPages(QSqlDatabase &connection) {
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("PRAGMA quick_check(10)"))) {
        throw DatabaseError(QStringLiteral("PRAGMA quick_check"), query.lastError());
    }
    QStringList findings;
    while (query.next()) {
        findings.append(query.value(0).toString());
    }
    if (findings != QStringList{QStringLiteral("ok")}) {
        throw DatabaseError(QStringLiteral("quick_check: ") + findings.join(QStringLiteral("; ")), true);
    }
}

void configure(QSqlDatabase &connection) {
    // WAL with synchronous=NORMAL: a commit returns without waiting for the disk, and a crash
    // can lose at most the last commits, never the file's consistency.
    const QString journalMode = pragma(connection, QStringLiteral("PRAGMA journal_mode = WAL")).toString();
    if (journalMode.compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
        throw DatabaseError(QStringLiteral("journal mode stays ") + journalMode);
    }
    pragma(connection, QStringLiteral("PRAGMA synchronous = NORMAL"));
    // The cap is counted in pages and holds for this connection only, so it is set at every open.
    const qint64 pageSize = pragma(connection, QStringLiteral("PRAGMA page_size")).toLongLong();
    if (pageSize <= 0) {
        throw DatabaseError(QStringLiteral("no page size"));
    }
    pragma(connection,
           QStringLiteral("PRAGMA max_page_count = %1").arg(LocalDatabase::kMaxSizeBytes / pageSize));
    checkPages(connection);
}

// Renames the file, with its WAL and shared-memory files, to "<name>.damaged-<time>.<suffix>",
// so that the three still open together as one database. Gives the new path.
QString moveAside(const QString &filePath) {
    const QFileInfo info(filePath);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString aside = info.path() + QLatin1Char('/') + info.completeBaseName() +
                          QStringLiteral(".damaged-") + stamp +
                          (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    for (const QString &companion : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString from = filePath + companion;
        if (QFile::exists(from) && !QFile::rename(from, aside + companion)) {
            throw DatabaseError(QStringLiteral("cannot move the damaged database %1 aside").arg(from));
        }
    }
    return aside;
}

} // namespace

LocalDatabase::LocalDatabase() = default;

LocalDatabase::~LocalDatabase() {
    m_thread.runAndWait([this] { m_connection.reset(); });
}

bool LocalDatabase::close(std::chrono::milliseconds bound) {
    return m_thread.runAndWait([this] { closeOnDatabaseThread(); }, bound);
}

void LocalDatabase::closeOnDatabaseThread() {
    if (!m_connection || !m_connection->database.isOpen()) {
        return;
    }
    QSqlDatabase &database = m_connection->database;
    {
        // TRUNCATE: every page of the log goes into the file and the log is cut to nothing, so
        // the file alone holds everything even when the log cannot be removed at the close.
        QSqlQuery checkpoint(database);
        if (!checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))) {
            log.w(kLocalDatabaseTag, QStringLiteral("checkpoint of %1 failed").arg(database.databaseName()),
                  checkpoint.lastError().text());
        } else if (checkpoint.next() && checkpoint.value(0).toInt() != 0) {
            log.w(kLocalDatabaseTag,
                  QStringLiteral("checkpoint of %1 incomplete: another connection is reading it")
                      .arg(database.databaseName()));
        }
    }
    database.close();
    log.d(kLocalDatabaseTag, QStringLiteral("closed ") + database.databaseName());
}

void LocalDatabase::connect(const QString &filePath) {
    m_connection.reset();
    m_connection = std::make_unique<SqliteConnection>(filePath);
    QSqlDatabase &database = m_connection->database;
    if (!database.open()) {
        throw DatabaseError(QStringLiteral("open ") + filePath, database.lastError());
    }
    configure(database);
    migrateSchema(database);
    m_localApps = std::make_unique<LocalAppCollection>(&m_thread, &database);
    m_steloGameDaos = std::make_unique<Collection<SteloGameDao>>(
        &m_thread, &database, QStringLiteral("SteloGameDao"), steloGameDaoColumns());
    m_windows3DMedias = std::make_unique<Collection<Windows3DMedia>>(
        &m_thread, &database, QStringLiteral("Windows3DMedia"), windows3DMediaColumns());
}

void LocalDatabase::openOnDatabaseThread(const QString &filePath) {
    try {
        connect(filePath);
    } catch (const DatabaseError &error) {
        m_connection.reset();
        if (!error.damaged()) {
            throw;
        }
        const QString aside = moveAside(filePath);
        log.e(kLocalDatabaseTag,
              QStringLiteral("damaged database %1 moved aside to %2, starting a fresh one")
                  .arg(filePath, aside),
              error);
        connect(filePath);
    }
}

QCoro::Task<std::unique_ptr<LocalDatabase>> LocalDatabase::open(QString filePath) {
    auto database = std::make_unique<LocalDatabase>();
    co_await database->openFile(std::move(filePath));
    co_return database;
}

QCoro::Task<> LocalDatabase::openFile(QString filePath) {
    // Nothing of this object is touched once the work is handed over: its owner may be gone when
    // the result comes back.
    auto work = [this, filePath = std::move(filePath)] {
        openOnDatabaseThread(filePath);
    };
    co_await m_thread.run(std::move(work));
}

} // namespace stelo
