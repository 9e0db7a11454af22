#include "manager/win3d/windows_video_shader_repo.h"

namespace stelo {

WindowsVideoShaderRepo &WindowsVideoShaderRepo::getInstance() {
    static auto *instance = new WindowsVideoShaderRepo();
    return *instance;
}

QCoro::Task<> WindowsVideoShaderRepo::initInternal() {
    co_return;
}

} // namespace stelo
