#pragma once

// The fragment shaders of the video filter, read from the application's assets once at start-up
// and kept for the process.

#include "manager/base/base_async_mgr.h"
#include "utils/struct/windows_3d_media.h"

#include <QString>
#include <map>

#include <optional>

namespace stelo {

class WindowsVideoShaderRepo : public BaseAsyncMgr {
    Q_OBJECT

public:
    static WindowsVideoShaderRepo &getInstance();

    // The common shader's text; none before start-up has read it.
    std::optional<QString> getShaderContent() const;

protected:
    QCoro::Task<> initInternal() override;

private:
    WindowsVideoShaderRepo() = default;

    std::map<WindowsVideoType, QString> m_shaders;
};

} // namespace stelo
