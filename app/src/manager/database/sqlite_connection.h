#pragma once

// A Qt SQLite connection under a name of its own, closed and unregistered when it goes, also
// when opening fails half-way. It is made, used and dropped on one thread.

#include <QSqlDatabase>
#include <QString>

namespace stelo {

struct SqliteConnection {
    // A connection to filePath (":memory:" for a database of its own in memory), not yet open.
    explicit SqliteConnection(const QString &filePath);
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;
    ~SqliteConnection();

    QString name;
    QSqlDatabase database;
};

} // namespace stelo
