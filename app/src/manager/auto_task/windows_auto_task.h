#pragma once

#include "manager/base/base_async_mgr.h"

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class WindowsAutoTask : public BaseAsyncMgr {
    Q_OBJECT

public:
    static WindowsAutoTask &getInstance();

protected:
    QCoro::Task<> initInternal() override;

private:
    WindowsAutoTask() = default;
};

} // namespace stelo
