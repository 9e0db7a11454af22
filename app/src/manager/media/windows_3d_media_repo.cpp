#include "manager/media/windows_3d_media_repo.h"

#include "utils/log/fe_log.h"
#include "utils/windows/windows_utils.h"

namespace stelo {

Windows3DMediaRepo &Windows3DMediaRepo::getInstance() {
    static auto *instance = new Windows3DMediaRepo();
    return *instance;
}

QCoro::Task<> Windows3DMediaRepo::initInternal() {
    log.d(tag(), "Windows3DMediaRepo initInternal");
    // Thumbnails of added videos are written there.
    WindowsUtils::createDirectoryIfNotExists(QStringLiteral("videoThumbnail"));
    co_return;
}

} // namespace stelo
