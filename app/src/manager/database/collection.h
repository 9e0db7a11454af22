#pragma once

// One collection of the local database: the records of one record class in the table named
// after the class. Records are shared, because the managers change a stored record in place
// and store it again. Every write is one transaction; the tasks complete once it is committed
// (or throw DatabaseError). The SQL runs on the database thread, one job after another; a
// record's values are read on the caller's (the UI) thread before the job starts, and stored
// ids are written back there after it, so no record is touched by two threads.

#include "manager/database/database_thread.h"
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

    Collection(DatabaseThread *thread, QSqlDatabase *connection, const QString &table,
               QList<RecordColumn<Record>> columns)
        : m_thread(thread)
        , m_table(connection, table, namesOf(columns))
        , m_columns(std::move(columns)) {}
    Collection(const Collection &) = delete;
    Collection &operator=(const Collection &) = delete;

    // Every row, in ascending id order.
    QCoro::Task<QList<Ptr>> readAll() const {
        const QString everyRow;
        co_return co_await readWhereTrue(everyRow);
    }

    // Stores the record, overwriting the row with its id; a record carrying kAutoIncrementId
    // gets the next id, written back into it. Gives the id.
    QCoro::Task<qint64> put(Ptr record) {
        QList<Ptr> records;
        records.append(std::move(record));
        const QList<qint64> ids = co_await store(std::move(records));
        co_return ids.first();
    }

    // Stores the records in list order, all in one transaction. Gives their ids.
    QCoro::Task<QList<qint64>> putAll(QList<Ptr> records) { co_return co_await store(std::move(records)); }

    // Deletes the row with this id; false when there was none.
    QCoro::Task<bool> remove(qint64 id) {
        SqlTable *table = &m_table;
        auto work = [table, id] {
            return table->remove({id}) > 0;
        };
        co_return co_await m_thread->run(std::move(work));
    }

    // Deletes the rows with these ids in one transaction; gives how many there were.
    QCoro::Task<int> removeAll(QList<qint64> ids) {
        SqlTable *table = &m_table;
        auto work = [table, ids] {
            return table->remove(ids);
        };
        co_return co_await m_thread->run(std::move(work));
    }

protected:
    QCoro::Task<QList<Ptr>> readWhereTrue(QString column) const {
        const Collection *self = this;
        auto work = [self, column] {
            return self->select(column);
        };
        co_return co_await m_thread->run(std::move(work));
    }

private:
    static QStringList namesOf(const QList<RecordColumn<Record>> &columns) {
        QStringList names;
        for (const auto &column : columns) {
            names.append(column.name);
        }
        return names;
    }

    // On the database thread: new records, seen by no other thread until they are handed over.
    QList<Ptr> select(const QString &column) const {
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

    QCoro::Task<QList<qint64>> store(QList<Ptr> records) {
        // A record listed twice is stored under the id its first appearance received.
        QHash<const Record *, qsizetype> firstIndex;
        QList<qsizetype> sameAs(records.size(), -1);
        QList<QVariantList> rows;
        rows.reserve(records.size());
        for (qsizetype index = 0; index < records.size(); ++index) {
            const Ptr &record = records.at(index);
            if (!record) {
                throw std::invalid_argument("a null record cannot be stored");
            }
            if (const auto found = firstIndex.constFind(record.get()); found != firstIndex.cend()) {
                sameAs[index] = *found;
            } else {
                firstIndex.insert(record.get(), index);
            }
            QVariantList row;
            row.reserve(m_columns.size() + 1);
            row.append(record->id == kAutoIncrementId ? QVariant() : QVariant(record->id));
            for (const auto &column : m_columns) {
                row.append(column.write(*record));
            }
            rows.append(std::move(row));
        }
        SqlTable *table = &m_table;
        // Ids reach the records only after the commit: a rolled-back id may be handed out again.
        auto work = [table, rows, sameAs] {
            QList<qint64> stored(rows.size());
            table->write(
                rows.size(),
                [&rows, &sameAs, &stored](qsizetype index) {
                    QVariantList row = rows.at(index);
                    if (sameAs.at(index) >= 0) {
                        row[0] = stored.at(sameAs.at(index));
                    }
                    return row;
                },
                [&stored](qsizetype index, qint64 id) { stored[index] = id; });
            return stored;
        };
        const QList<qint64> ids = co_await m_thread->run(std::move(work));
        for (qsizetype index = 0; index < records.size(); ++index) {
            records.at(index)->id = ids.at(index);
        }
        co_return ids;
    }

    DatabaseThread *m_thread;
    SqlTable m_table;
    QList<RecordColumn<Record>> m_columns;
};

} // namespace stelo
