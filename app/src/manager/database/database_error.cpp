#include "manager/database/database_error.h"

#include <QSqlError>

namespace stelo {
namespace {

// SQLite's primary result codes for a file that is not (or no longer) a sound database.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

bool isDamage(const QSqlError &error) {
    const int code = sqlitePrimaryCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

} // namespace

int sqlitePrimaryCode(const QSqlError &error) {
    bool ok = false;
    // Extended result codes keep the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok ? code : -1;
}

DatabaseError::DatabaseError(const QString &message, bool damaged)
    : std::runtime_error(message.toStdString())
    , m_damaged(damaged) {}

DatabaseError::DatabaseError(const QString &context, const QSqlError &error)
    : DatabaseError(context + QStringLiteral(": ") + error.text(), isDamage(error)) {}

} // namespace stelo
