#pragma once

#include "manager/base/base_async_mgr.h"

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class LocalAppsRepo : public BaseAsyncMgr {
    Q_OBJECT

public:
    static LocalAppsRepo &getInstance();

protected:
    QCoro::Task<> initInternal() override;

private:
    LocalAppsRepo() = default;
};

} // namespace stelo
