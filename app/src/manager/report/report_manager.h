#pragma once

#include "manager/base/base_async_mgr.h"
#include "manager/report/report_params.h"

#include <QString>

#include <optional>

namespace stelo {

// A manager of the start-up sequence; its start-up work arrives with its feature.
class ReportManager : public BaseAsyncMgr {
    Q_OBJECT

public:
    static ReportManager &getInstance();

    // Reports one usage event; true when the endpoint accepted it. Never throws; callers do not
    // wait for it.
    QCoro::Task<bool> reportEvent(QString eventName, std::optional<ReportParams> params = std::nullopt);

protected:
    QCoro::Task<> initInternal() override;

private:
    ReportManager() = default;
};

} // namespace stelo
