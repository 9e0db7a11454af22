/*
 * Binds the LocalApp table to its column list and reads the selected rows through Collection's
 * true-column filter on "select".
 */
#include "manager/database/local_app_collection.h"

#include "manager/database/record_schemas.h"

namespace stelo {

LocalAppCollection::LocalAppCollection(DatabaseThread *thread, QSqlDatabase *connection)
    : Collection<LocalApp>(thread, connection, QStringLiteral("LocalApp"), localAppColumns()) {}

QCoro::Task<QList<LocalAppCollection::Ptr>> LocalAppCollection::readSelected() const {
    co_return co_await readWhereTrue(QStringLiteral("select"));
}

} // namespace stelo
