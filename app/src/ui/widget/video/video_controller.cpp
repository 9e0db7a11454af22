#include "ui/widget/video/video_controller.h"

#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QCoroSignal>

#include <stdexcept>

namespace stelo {
namespace {

const QString kVideoControllerTag = QStringLiteral("VideoController");

} // namespace

VideoController::VideoController(Player *player, VideoControllerConfiguration configuration, QObject *parent)
    : QObject(parent)
    , m_player(player) {
    if (m_player) {
        m_player->setVideoOutputPending(true);
    }
    runDetached(make(std::move(configuration)), kVideoControllerTag);
}

QCoro::Task<> VideoController::make(VideoControllerConfiguration configuration) {
    QPointer<VideoController> self(this);
    QPointer<Player> player = m_player;
    NativeVideoController *native = nullptr;
    try {
        native = co_await NativeVideoController::create(player, std::move(configuration));
    } catch (const std::exception &error) {
        log.e(kVideoControllerTag, "the video output could not be made", error);
    }
    if (player) {
        player->setVideoOutputPending(false);
    }
    if (!self) {
        co_return;
    }
    m_native = native;
    m_settled = true;
    if (native != nullptr) {
        connect(native, &NativeVideoController::textureIdChanged, this, &VideoController::textureIdChanged);
        emit textureIdChanged();
    }
    emit settled();
}

QCoro::Task<NativeVideoController *> VideoController::waitUntilCreated() {
    QPointer<VideoController> self(this);
    if (!m_settled) {
        co_await qCoro(this, &VideoController::settled);
    }
    if (!self || !m_native) {
        throw std::runtime_error("no video output");
    }
    co_return m_native.data();
}

QCoro::Task<> VideoController::waitUntilFirstFrameRendered() {
    QPointer<NativeVideoController> native = co_await waitUntilCreated();
    if (!native->firstFrameRendered()) {
        co_await qCoro(native.data(), &NativeVideoController::firstFrameWasRendered);
    }
}

QCoro::Task<> VideoController::setVideoFilterAttrbuties(UniformMap uniforms) {
    NativeVideoController *native = co_await waitUntilCreated();
    co_await native->setVideoFilterAttributes(std::move(uniforms));
}

QCoro::Task<> VideoController::setTransposeAttrbuties(engine::EncodableMap attributes) {
    NativeVideoController *native = co_await waitUntilCreated();
    co_await native->setTransposeAttributes(std::move(attributes));
}

} // namespace stelo
