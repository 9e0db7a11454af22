/*
 * Gives the database tests two views of one SQLite file. DatabaseTest owns a DatabaseManager
 * rooted in the support folder of a temporary prefix, and open, close and reopen rebuild that
 * manager. RawSqlite opens its own named Qt SQL connection to the same file, so a test can read or
 * change rows without going through the manager. db() dereferences m_manager, so it can only be
 * used between a successful open() and the next close().
 */
#pragma once

// Shared by the database tests: a manager on a throw-away folder that can be closed and
// reopened, and a second, plain SQLite connection to look at (or tamper with) the file.

#include "manager/database/database_manager.h"
#include "support/await.h"
#include "support/temp_prefix.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace stelo::test {

class RawSqlite {
public:
    // Each instance takes a fresh connection name from the shared counter, such as raw-1 or raw-2,
    // because Qt keys connections by name. If the open fails, the constructor throws with the
    // driver's error text.
    explicit RawSqlite(const QString &file)
        : m_name(QStringLiteral("raw-%1").arg(++counter())) {
        auto connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        connection.setDatabaseName(file);
        if (!connection.open()) {
            throw std::runtime_error(connection.lastError().text().toStdString());
        }
    }
    // Copying is deleted because two objects would then share one connection name, and the first
    // destructor would remove it from under the other.
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;
    // The connection is closed before removeDatabase. Passing false keeps database() from opening
    // the connection just so it can be closed.
    ~RawSqlite() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Values are bound by position in list order, so their count must match the ? placeholders. A
    // failing statement throws with the SQL text in front of the error. Each result row becomes a
    // list of all its columns, and a statement with no rows gives an empty list.
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {}) const {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.prepare(sql);
        for (const QVariant &value : values) {
            query.addBindValue(value);
        }
        if (!query.exec()) {
            throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
        }
        QList<QVariantList> result;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i) {
                row.append(query.value(i));
            }
            result.append(row);
        }
        return result;
    }
    void exec(const QString &sql, const QVariantList &values = {}) const { rows(sql, values); }
    // Returns the first column of the first row, or an invalid QVariant when no row comes back.
    QVariant value(const QString &sql, const QVariantList &values = {}) const {
        const auto result = rows(sql, values);
        return result.isEmpty() ? QVariant() : result.first().value(0);
    }

private:
    // The counter is a function-local static, so every RawSqlite in the process shares it without
    // needing a definition outside the header.
    static int &counter() {
        static int value = 0;
        return value;
    }
    QString m_name;
};

class DatabaseTest : public ::testing::Test {
protected:
    QString folder() const { return m_prefix.root() + QStringLiteral("/support"); }
    QString file() const { return folder() + QLatin1Char('/') + DatabaseManager::fileName(); }

    // init() is awaited synchronously. If it fails, ASSERT_TRUE returns only from this helper, and
    // m_manager stays assigned either way.
    void open() {
        m_manager = std::make_unique<DatabaseManager>(folder());
        ASSERT_TRUE(await(m_manager->init()));
    }
    void close() { m_manager.reset(); }
    // The old manager is destroyed before the new one is built, so two managers never hold the
    // same folder at once.
    void reopen() {
        close();
        open();
    }
    LocalDatabase &db() { return m_manager->database(); }

    // m_prefix is declared before m_manager, so the manager is destroyed first and the temporary
    // prefix outlives it.
    TempPrefix m_prefix;
    std::unique_ptr<DatabaseManager> m_manager;
};

} // namespace stelo::test
