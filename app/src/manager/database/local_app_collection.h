#pragma once

#include "manager/database/collection.h"
#include "utils/struct/local_app.h"

namespace stelo {

// The LocalApp collection, which alone is also read by its select flag.
class LocalAppCollection : public Collection<LocalApp> {
public:
    LocalAppCollection(DatabaseThread *thread, QSqlDatabase *connection);

    // The rows whose select is true, in ascending id order.
    QCoro::Task<QList<Ptr>> readSelected() const;
};

} // namespace stelo
