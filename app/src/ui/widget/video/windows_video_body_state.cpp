#include "ui/widget/video/windows_video_body_state.h"

#include "manager/win3d/win3d_control.h"
#include "manager/win3d/windows_3d_media_shader.h"
#include "ui/widget/zcontainer/z_container_manager.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"

#include <QCoroTimer>
#include <QTimer>

namespace stelo {
namespace {

const QString kWindowsVideoBodyStateTag = QStringLiteral("WindowsVideoBody");

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString spliceName(const std::optional<Win3dMediaSplice> &splice) {
    if (!splice) {
        return QStringLiteral("null");
    }
    return *splice == Win3dMediaSplice::full ? QStringLiteral("full") : QStringLiteral("half");
}

engine::EncodableMap transposeAttributes(bool transposeTo3d) {
    return {{"support_transpose", true},
            {"transpose_to_3d", transposeTo3d},
            {"parax_percent", "1.0"},
            {"zero_panel_percent", "1.0"}};
}

} // namespace

WindowsVideoBodyState::WindowsVideoBodyState(QObject *parent)
    : QObject(parent) {}

Windows3DMedia WindowsVideoBodyState::mediaFromMap(const QVariantMap &map) {
    Windows3DMedia media;
    media.id = map.value(QStringLiteral("id"), media.id).toLongLong();
    media.name = map.value(QStringLiteral("name")).toString();
    media.path = map.value(QStringLiteral("path")).toString();
    if (const QVariant format = map.value(QStringLiteral("encodeFormat")); !format.isNull()) {
        media.encodeFormat = format.toString();
    }
    if (map.contains(QStringLiteral("is3D"))) {
        media.is3D = map.value(QStringLiteral("is3D")).toBool();
    }
    if (map.contains(QStringLiteral("videoWidth"))) {
        media.videoWidth = map.value(QStringLiteral("videoWidth")).toLongLong();
    }
    if (map.contains(QStringLiteral("videoHeight"))) {
        media.videoHeight = map.value(QStringLiteral("videoHeight")).toLongLong();
    }
    const QString splice = map.value(QStringLiteral("spliceType")).toString();
    if (splice == QStringLiteral("half")) {
        media.spliceType = Win3dMediaSplice::half;
    } else if (splice == QStringLiteral("full")) {
        media.spliceType = Win3dMediaSplice::full;
    }
    return media;
}

void WindowsVideoBodyState::setMedia(const QVariantMap &media) {
    if (media == m_mediaMap) {
        return;
    }
    m_mediaMap = media;
    m_media = mediaFromMap(media);
    emit mediaChanged();
    scheduleSettings();
}

void WindowsVideoBodyState::setPlayer(Player *player) {
    if (player == m_player || m_started) {
        return;
    }
    m_player = player;
    emit playerChanged();
}

void WindowsVideoBodyState::setViewWidth(int width) {
    if (width == m_viewWidth) {
        return;
    }
    m_viewWidth = width;
    emit viewSizeChanged();
    scheduleSettings();
}

void WindowsVideoBodyState::setViewHeight(int height) {
    if (height == m_viewHeight) {
        return;
    }
    m_viewHeight = height;
    emit viewSizeChanged();
    scheduleSettings();
}

void WindowsVideoBodyState::componentComplete() {
    start();
}

void WindowsVideoBodyState::start() {
    m_started = true;
    VideoControllerConfiguration configuration{m_viewWidth, m_viewHeight, true, {}};
    const std::optional<QString> shader = Windows3DMediaShader(m_media).fragment();
    configuration.extras = {
        {"video_filter", engine::EncodableMap{{"fragment_glsl", shader.value_or(QString()).toStdString()}}}};
    m_controller = new VideoController(m_player, std::move(configuration), this);
    emit controllerChanged();
    m_appliedId = m_media.id;
    m_appliedWidth = m_viewWidth;
    m_appliedHeight = m_viewHeight;
    ZContainerManager::getInstance().setEnableZ(is3D());
    Win3DControl::getInstance().globalOpen(is3D());
    runDetached(setVideoFilterAttributes(), kWindowsVideoBodyStateTag);
    connect(&ZContainerManager::getInstance(), &ZContainerManager::enableZChanged, this,
            &WindowsVideoBodyState::onEnableZChange);
}

WindowsVideoBodyState::~WindowsVideoBodyState() {
    if (!m_started) {
        return;
    }
    // The output outlives this surface; only one that was made gets the switch-off.
    if (NativeVideoController *native =
            m_player ? NativeVideoController::find(m_player->handle()) : nullptr) {
        runDetached(native->setTransposeAttributes({{"support_transpose", false}}),
                    kWindowsVideoBodyStateTag);
    }
    // Deaf to the switch before turning it off: its own change must not come back as a second
    // globalOpen and a new round of attributes for an output this surface no longer shows.
    disconnect(&ZContainerManager::getInstance(), nullptr, this, nullptr);
    Win3DControl::getInstance().globalOpen(false);
    ZContainerManager::getInstance().setEnableZ(false);
}

// Size and video arrive one property at a time; they are taken together once the bindings are done.
void WindowsVideoBodyState::scheduleSettings() {
    if (!m_started || m_settingsPending) {
        return;
    }
    m_settingsPending = true;
    QTimer::singleShot(0, this, &WindowsVideoBodyState::applySettings);
}

void WindowsVideoBodyState::applySettings() {
    m_settingsPending = false;
    if (m_media.id == m_appliedId && m_viewWidth == m_appliedWidth && m_viewHeight == m_appliedHeight) {
        return;
    }
    if (m_media.id != m_appliedId) {
        ZContainerManager::getInstance().setEnableZ(is3D());
        Win3DControl::getInstance().globalOpen(is3D());
    }
    m_appliedId = m_media.id;
    m_appliedWidth = m_viewWidth;
    m_appliedHeight = m_viewHeight;
    runDetached(setVideoFilterAttributes(), kWindowsVideoBodyStateTag);
}

void WindowsVideoBodyState::onEnableZChange() {
    const bool enableZ = ZContainerManager::getInstance().enableZ();
    Win3DControl::getInstance().globalOpen(enableZ);
    log.d(kWindowsVideoBodyStateTag,
          QStringLiteral("_onEnableZChange enableZ=%1, is3D=%2").arg(boolText(enableZ), boolText(is3D())));
    runDetached(setVideoFilterAttributes(), kWindowsVideoBodyStateTag);
}

QCoro::Task<> WindowsVideoBodyState::setVideoFilterAttributes() {
    const OwnerGuard guard(this);
    QPointer<VideoController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    try {
        co_await guarded(guard, controller->waitUntilFirstFrameRendered());
    } catch (const std::runtime_error &) {
        // No output: nothing to send to (the failure is logged where it happened).
        co_return;
    }
    co_await guarded(guard, QCoro::sleepFor(std::chrono::milliseconds(kAttributesDelayMs)));
    if (!controller) {
        co_return;
    }
    const bool enableZ = ZContainerManager::getInstance().enableZ();
    const Windows3DMediaShader shader(m_media);
    const UniformMap uniforms = enableZ && is3D() ? shader.calc3dUniform(m_viewWidth, m_viewHeight)
                                                  : shader.calc2dUniform(m_viewWidth, m_viewHeight);
    QString edgeX = QStringLiteral("null");
    for (const auto &[name, text] : uniforms) {
        if (name == QStringLiteral("edgeX")) {
            edgeX = text;
        }
    }
    log.d(kWindowsVideoBodyStateTag,
          QStringLiteral("_setVideoFilterAttributes enableZ %1, is3D %2, edgeX %3, spliceType %4")
              .arg(boolText(enableZ), boolText(is3D()), edgeX, spliceName(m_media.spliceType)));
    runDetached(controller->setVideoFilterAttrbuties(uniforms), kWindowsVideoBodyStateTag);
    runDetached(controller->setTransposeAttrbuties(transposeAttributes(enableZ && !is3D())),
                kWindowsVideoBodyStateTag);
}

} // namespace stelo
