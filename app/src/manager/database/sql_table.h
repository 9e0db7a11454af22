#pragma once

// The SQL side of one collection: a table with an AUTOINCREMENT "id" and the record's columns.
// Table and column names come from the code and are quoted (a property may be an SQL keyword,
// such as "select"); every value goes through a bound parameter.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QSqlDatabase;
class QSqlQuery;

namespace stelo {

class SqlTable {
public:
    // Called once per row; value 0 is the id, value i + 1 the column i.
    using RowReader = std::function<void(const QSqlQuery &row)>;
    // The id (a null value for a new row), then the columns in order.
    using RowWriter = std::function<QVariantList(qsizetype index)>;
    using IdSink = std::function<void(qsizetype index, qint64 id)>;

    SqlTable(QSqlDatabase *connection, QString table, QStringList columns);

    // Rows in ascending id order; with a column name, only the rows where it holds true.
    void select(const RowReader &onRow, const QString &trueColumn = {}) const;
    // Stores count rows in one transaction, in order. A row overwrites the row with its id and
    // first deletes any other row that has the same unique key; a new row gets the next id.
    void write(qsizetype count, const RowWriter &rowAt, const IdSink &storedAs);
    // Deletes the rows with these ids in one transaction; gives how many existed.
    int remove(const QList<qint64> &ids);

private:
    QSqlDatabase *m_connection;
    QString m_table;
    QStringList m_columns;
    QString m_selectSql;
    QString m_insertSql;
};

// A name made safe to stand in SQL text as an identifier.
QString quotedIdentifier(const QString &name);

} // namespace stelo
