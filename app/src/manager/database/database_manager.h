#pragma once

#include "manager/base/base_async_mgr.h"

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class DatabaseManager : public BaseAsyncMgr {
    Q_OBJECT

public:
    static DatabaseManager &getInstance();

protected:
    QCoro::Task<> initInternal() override;

private:
    DatabaseManager() = default;
};

} // namespace stelo
