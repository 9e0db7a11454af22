#pragma once

#include "manager/base/base_async_mgr.h"

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class Windows3DModRepo : public BaseAsyncMgr {
    Q_OBJECT

public:
    static Windows3DModRepo &getInstance();

    // Reloads the mod list when the last good load is older than the check interval; returns at
    // once, the check runs later.
    QCoro::Task<> autoCheckAndUpdateMods();

protected:
    QCoro::Task<> initInternal() override;

private:
    Windows3DModRepo() = default;
};

} // namespace stelo
