#pragma once

#include "manager/base/base_async_mgr.h"

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class Business : public BaseAsyncMgr {
    Q_OBJECT

public:
    static Business &getInstance();

protected:
    QCoro::Task<> initInternal() override;

private:
    Business() = default;
};

} // namespace stelo
