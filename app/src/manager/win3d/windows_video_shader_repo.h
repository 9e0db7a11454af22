#pragma once

#include "manager/base/base_async_mgr.h"

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class WindowsVideoShaderRepo : public BaseAsyncMgr {
    Q_OBJECT

public:
    static WindowsVideoShaderRepo &getInstance();

protected:
    QCoro::Task<> initInternal() override;

private:
    WindowsVideoShaderRepo() = default;
};

} // namespace stelo
