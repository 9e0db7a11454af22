#pragma once

// The application's end of one player's video output in the video-output plugin. There is one per
// player, made by the first surface that shows the player and reused by every later one; it goes
// (and the plugin's output with it) when the player goes. A creation that fails is not kept, so the
// next surface tries again. When a window's context ends, the outputs drawn there lose their
// drawing until another window sets them up: the next surface then asks the plugin again and waits
// for the announcement, so that playback does not start before the picture has somewhere to go.

#include "engine/method_channel.h"
#include "manager/win3d/windows_3d_media_shader.h"
#include "ui/widget/video/video_controller_configuration.h"
#include "utils/media/player.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <QCoroTask>

#include <chrono>

namespace stelo {

inline const QString kVideoOutputChannel = QStringLiteral("com.tessmark/video_output");

class NativeVideoController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultWaitLimit{10000};
    // How long a creation waits for the plugin to announce the texture.
    static void setWaitLimit(std::chrono::milliseconds limit);

    // The player's output, made when it has none. Throws std::runtime_error when it cannot be made
    // (no h264 decoder, player library not initialised, the plugin refuses or stays silent).
    static QCoro::Task<NativeVideoController *> create(QPointer<Player> player,
                                                       VideoControllerConfiguration configuration);
    // The live output of a player handle, or null.
    static NativeVideoController *find(qint64 handle);

    qint64 handle() const { return m_handle; }
    // The plugin's texture; -1 until announced.
    qint64 textureId() const { return m_textureId; }
    QRectF rect() const { return m_rect; }
    bool firstFrameRendered() const { return m_firstFrameRendered; }

    QCoro::Task<> setVideoFilterAttributes(UniformMap uniforms);
    QCoro::Task<> setTransposeAttributes(engine::EncodableMap attributes);

signals:
    void textureIdChanged(qint64 textureId);
    // "VideoOutput.Resize" came for this output.
    void announced();
    void firstFrameWasRendered();

private:
    NativeVideoController(qint64 handle, QObject *parent);

    static void installHandler();
    static void onPluginCall(const engine::MethodCall &call, std::unique_ptr<engine::MethodResult> result);
    void onResize(const engine::EncodableValue &arguments);
    // Asks the plugin again and waits (within the limit) for its announcement.
    QCoro::Task<> announceAgain(VideoControllerConfiguration configuration);
    QCoro::Task<> send(QString method, engine::EncodableValue configuration);

    qint64 m_handle;
    qint64 m_textureId = -1;
    QRectF m_rect;
    bool m_firstFrameRendered = false;
    // A context ended since the last announcement: the output may have to be set up again.
    bool m_mayNeedSetUp = false;
};

} // namespace stelo
