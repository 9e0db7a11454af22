#include "ui/page/video/video_player_page_state.h"

#include "manager/media/player_manager.h"
#include "stereolift/image_transpose.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QPointer>

namespace stelo {
namespace {

const QString kTag = QStringLiteral("VideoPage");

} // namespace

VideoPlayerPageState::VideoPlayerPageState(QObject *parent)
    : QObject(parent) {}

void VideoPlayerPageState::componentComplete() {
    const QString cacheDir = PlayerManager::engineCacheDir();
    log.d(kTag, QStringLiteral("VideoPlayerPage build, cacheDir: ") + cacheDir);
    runDetached(
        [](QPointer<VideoPlayerPageState> self, QString dir) -> QCoro::Task<> {
            co_await ImageTranspose::loadEngine(dir);
            if (self) {
                self->m_engineLoadEnded = true;
                emit self->engineLoadEndedChanged();
            }
        }(this, cacheDir),
        kTag);
}

} // namespace stelo
