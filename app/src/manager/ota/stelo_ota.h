#pragma once

#include "manager/base/base_async_mgr.h"
#include "utils/struct/module_type.h"

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class SteloOta : public BaseAsyncMgr {
    Q_OBJECT

public:
    static SteloOta &getInstance();

    // Asks the backend for an offer for the item of this module, if there is such an item.
    QCoro::Task<> checkOta(ModuleType type);

protected:
    QCoro::Task<> initInternal() override;

private:
    SteloOta() = default;
};

} // namespace stelo
