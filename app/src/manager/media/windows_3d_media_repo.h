#pragma once

#include "manager/base/base_async_mgr.h"

namespace stelo {

// The local video library. The records and the media probe arrive with the library itself.
class Windows3DMediaRepo : public BaseAsyncMgr {
    Q_OBJECT

public:
    static Windows3DMediaRepo &getInstance();

protected:
    QCoro::Task<> initInternal() override;

private:
    Windows3DMediaRepo() = default;
};

} // namespace stelo
