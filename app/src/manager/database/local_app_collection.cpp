#include "manager/database/local_app_collection.h"

#include "manager/database/record_schemas.h"

namespace stelo {

LocalAppCollection::LocalAppCollection(QSqlDatabase *connection)
    : Collection<LocalApp>(connection, QStringLiteral("LocalApp"), localAppColumns()) {}

QCoro::Task<QList<LocalAppCollection::Ptr>> LocalAppCollection::readSelected() const {
    co_return readWhereTrue(QStringLiteral("select"));
}

} // namespace stelo
