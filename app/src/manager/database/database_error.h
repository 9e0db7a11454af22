#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

namespace stelo {

// A failed database statement. A caller's awaited read or write throws it.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString &message, bool damaged = false);
    // "<context>: <driver and database text>", damaged when SQLite found the file corrupt or not
    // a database at all.
    DatabaseError(const QString &context, const QSqlError &error);

    // The file itself is broken, as opposed to a failure of the moment (full disk, no access).
    bool damaged() const { return m_damaged; }

private:
    bool m_damaged = false;
};

// SQLite's primary result code of a driver error; -1 when the error carries none.
int sqlitePrimaryCode(const QSqlError &error);

} // namespace stelo
