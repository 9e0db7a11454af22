/*
 * Builds a table's SELECT and INSERT OR REPLACE text once, from its name and columns, and runs
 * them on the shared connection. Reads pass each row to a callback in id order. Writes and deletes
 * each run inside a WriteTransaction that rolls back on any exception, so a batch is stored whole
 * or not at all. One prepared statement is reused for every row of a batch, with values bound by
 * position.
 */
#include "manager/database/sql_table.h"

#include "manager/database/database_error.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace stelo {
namespace {

// Rolls back unless committed, so that a failing statement leaves no half-written list.
class WriteTransaction {
public:
    // A connection that refuses to begin throws here; the destructor then never runs, so nothing
    // is rolled back that was never begun.
    explicit WriteTransaction(QSqlDatabase &connection)
        : m_connection(connection) {
        if (!m_connection.transaction()) {
            throw DatabaseError(QStringLiteral("begin transaction"), m_connection.lastError());
        }
    }
    // Not copyable: two copies would each roll back or commit the one transaction on the
    // connection.
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;
    // Runs on every exit from the caller's scope, a DatabaseError from execute included, so the
    // rows written before the failure are discarded.
    ~WriteTransaction() {
        if (!m_committed) {
            m_connection.rollback();
        }
    }

    void commit() {
        if (!m_connection.commit()) {
            throw DatabaseError(QStringLiteral("commit"), m_connection.lastError());
        }
        // Set only after commit succeeds; a failed commit throws with the flag still false, and
        // the destructor rolls back.
        m_committed = true;
    }

private:
    QSqlDatabase &m_connection;
    bool m_committed = false;
};

// A prepare failure, such as a column the table lacks, throws with the SQL text.
QSqlQuery prepared(QSqlDatabase &connection, const QString &sql) {
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        throw DatabaseError(sql, query.lastError());
    }
    return query;
}

void execute(QSqlQuery &query) {
    if (!query.exec()) {
        // The error carries the statement's text, not its bound values.
        throw DatabaseError(query.lastQuery(), query.lastError());
    }
}

} // namespace

// Doubling each inner quote keeps the name a single identifier: a"b becomes "a""b".
QString quotedIdentifier(const QString &name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Example: table T with columns {a, select} gives SELECT "id","a","select" FROM "T" and INSERT OR
// REPLACE INTO "T" ("id","a","select") VALUES (?,?,?). Since "id" always comes first, column i
// sits at position i + 1 for both readers and writers.
SqlTable::SqlTable(QSqlDatabase *connection, QString table, QStringList columns)
    : m_connection(connection)
    , m_table(std::move(table))
    , m_columns(std::move(columns)) {
    QStringList names{quotedIdentifier(QStringLiteral("id"))};
    for (const QString &column : m_columns) {
        names.append(quotedIdentifier(column));
    }
    const QString list = names.join(QLatin1Char(','));
    m_selectSql = QStringLiteral("SELECT %1 FROM %2").arg(list, quotedIdentifier(m_table));
    QStringList placeholders(names.size(), QStringLiteral("?"));
    m_insertSql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                      .arg(quotedIdentifier(m_table), list, placeholders.join(QLatin1Char(',')));
}

void SqlTable::select(const RowReader &onRow, const QString &trueColumn) const {
    QString sql = m_selectSql;
    if (!trueColumn.isEmpty()) {
        // Only the column name is written into the text; the value true goes through a bound
        // parameter.
        sql += QStringLiteral(" WHERE %1 = ?").arg(quotedIdentifier(trueColumn));
    }
    // Appended after any WHERE, so filtered reads keep the id order too.
    sql += QStringLiteral(" ORDER BY \"id\"");
    QSqlQuery query = prepared(*m_connection, sql);
    if (!trueColumn.isEmpty()) {
        query.addBindValue(true);
    }
    execute(query);
    while (query.next()) {
        onRow(query);
    }
}

void SqlTable::write(qsizetype count, const RowWriter &rowAt, const IdSink &storedAs) {
    WriteTransaction transaction(*m_connection);
    {
        // The query lives in an inner block, so no statement is left open on the connection when
        // commit runs.
        QSqlQuery query = prepared(*m_connection, m_insertSql);
        for (qsizetype index = 0; index < count; ++index) {
            const QVariantList row = rowAt(index);
            for (int position = 0; position < row.size(); ++position) {
                // Position 0 is the id; a null id lets AUTOINCREMENT assign the next one.
                query.bindValue(position, row.at(position));
            }
            execute(query);
            // Read right after this row's exec, before the next row runs, so each index gets its
            // own row's id.
            storedAs(index, query.lastInsertId().toLongLong());
        }
    }
    transaction.commit();
}

// Example: ids {3, 3, 9} with only row 3 present gives 1. The second 3 finds nothing, and neither
// does 9, so each existing row is counted once.
int SqlTable::remove(const QList<qint64> &ids) {
    WriteTransaction transaction(*m_connection);
    int removed = 0;
    {
        QSqlQuery query = prepared(
            *m_connection, QStringLiteral("DELETE FROM %1 WHERE \"id\" = ?").arg(quotedIdentifier(m_table)));
        for (const qint64 id : ids) {
            query.bindValue(0, id);
            execute(query);
            removed += query.numRowsAffected();
        }
    }
    transaction.commit();
    return removed;
}

} // namespace stelo
