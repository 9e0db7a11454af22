#pragma once

// One collection of the local database: the records of one record class in the table named
// after the class. Records are shared, because the managers change a stored record in place
// and store it again. Every write is one transaction; the tasks complete once it is committed
// (or throw DatabaseError). Work runs on the caller's (the UI) thread, one write after another.

#include "manager/database/record_columns.h"
#include "manager/database/sql_table.h"
#include "utils/struct/record_id.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSqlQuery>

#include <memory>
#include <stdexcept>

namespace stelo {

template <typename Record> class Collection {
public:
    using Ptr = std::shared_ptr<Record>;

    Collection(QSqlDatabase *connection, const QString &table, QList<RecordColumn<Record>> columns)
        : m_table(connection, table, namesOf(columns))
        , m_columns(std::move(columns)) {}
    Collection(const Collection &) = delete;
    Collection &operator=(const Collection &) = delete;

    // Every row, in ascending id order.
    QCoro::Task<QList<Ptr>> readAll() const { co_return readWhereTrue({}); }

    // Stores the record, overwriting the row with its id; a record carrying kAutoIncrementId
    // gets the next id, written back into it. Gives the id.
    QCoro::Task<qint64> put(Ptr record) { co_return store({std::move(record)}).first(); }

    // Stores the records in list order, all in one transaction. Gives their ids.
    QCoro::Task<QList<qint64>> putAll(QList<Ptr> records) { co_return store(records); }

    // Deletes the row with this id; false when there was none.
    QCoro::Task<bool> remove(qint64 id) { co_return m_table.remove({id}) > 0; }

    // Deletes the rows with these ids in one transaction; gives how many there were.
    QCoro::Task<int> removeAll(QList<qint64> ids) { co_return m_table.remove(ids); }

protected:
    QList<Ptr> readWhereTrue(const QString &column) const {
        QList<Ptr> records;
        m_table.select(
            [this, &records](const QSqlQuery &row) {
                auto record = std::make_shared<Record>();
                record->id = row.value(0).toLongLong();
                for (int index = 0; index < m_columns.size(); ++index) {
                    m_columns.at(index).read(*record, row.value(index + 1));
                }
                records.append(std::move(record));
            },
            column);
        return records;
    }

private:
    static QStringList namesOf(const QList<RecordColumn<Record>> &columns) {
        QStringList names;
        for (const auto &column : columns) {
            names.append(column.name);
        }
        return names;
    }

    QList<qint64> store(const QList<Ptr> &records) {
        for (const Ptr &record : records) {
            if (!record) {
                throw std::invalid_argument("a null record cannot be stored");
            }
        }
        // Ids reach the records only after the commit: a rolled-back id may be handed out again.
        // A record listed twice is stored under the id its first appearance received.
        QHash<const Record *, qint64> assigned;
        QList<qint64> ids(records.size());
        m_table.write(
            records.size(),
            [this, &records, &assigned](qsizetype index) {
                const Record &record = *records.at(index);
                const qint64 id = assigned.value(&record, record.id);
                QVariantList row;
                row.reserve(m_columns.size() + 1);
                row.append(id == kAutoIncrementId ? QVariant() : QVariant(id));
                for (const auto &column : m_columns) {
                    row.append(column.write(record));
                }
                return row;
            },
            [&records, &assigned, &ids](qsizetype index, qint64 id) {
                assigned.insert(records.at(index).get(), id);
                ids[index] = id;
            });
        for (const Ptr &record : records) {
            record->id = assigned.value(record.get());
        }
        return ids;
    }

    SqlTable m_table;
    QList<RecordColumn<Record>> m_columns;
};

} // namespace stelo
