#include "ui/page/video/video_player_page_state.h"

#include "manager/media/player_manager.h"
#include "stereolift/image_transpose.h"
#include "ui/page/video/video_page_log_tag.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

namespace stelo {
VideoPlayerPageState::VideoPlayerPageState(QObject *parent)
    : QObject(parent) {}

void VideoPlayerPageState::componentComplete() {
    const QString cacheDir = PlayerManager::engineCacheDir();
    log.d(kVideoPageTag, QStringLiteral("VideoPlayerPage build, cacheDir: ") + cacheDir);
    runDetached(
        [](VideoPlayerPageState *self, QString dir) -> QCoro::Task<> {
            const OwnerGuard guard(self);
            QCoro::Task<Player *> player = PlayerManager::getInstance().preparePlayer();
            co_await ImageTranspose::loadEngine(dir);
            co_await guarded(guard, std::move(player));
            self->m_loadEnded = true;
            emit self->loadEndedChanged();
        }(this, cacheDir),
        kVideoPageTag);
}

} // namespace stelo
