#pragma once

#include "manager/base/base_async_mgr.h"

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class GamingManager : public BaseAsyncMgr {
    Q_OBJECT

public:
    static GamingManager &getInstance();

protected:
    QCoro::Task<> initInternal() override;

private:
    GamingManager() = default;
};

} // namespace stelo
