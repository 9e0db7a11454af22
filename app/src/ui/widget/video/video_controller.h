#pragma once

// One surface's handle on its player's video output. Making it starts making (or finding) the
// output; until that has ended the player holds back opening media. When it fails, every wait on
// it fails too, so the surface sends nothing.

#include "ui/widget/video/native_video_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace stelo {

class VideoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the video surface")
    Q_PROPERTY(qint64 textureId READ textureId NOTIFY textureIdChanged)

public:
    VideoController(Player *player, VideoControllerConfiguration configuration, QObject *parent = nullptr);

    Player *player() const { return m_player; }
    qint64 textureId() const { return m_native ? m_native->textureId() : -1; }

    // Throw std::runtime_error when the output could not be made.
    QCoro::Task<NativeVideoController *> waitUntilCreated();
    QCoro::Task<> waitUntilFirstFrameRendered();
    QCoro::Task<> setVideoFilterAttrbuties(UniformMap uniforms);
    QCoro::Task<> setTransposeAttrbuties(engine::EncodableMap attributes);

signals:
    void settled();
    void textureIdChanged();

private:
    QCoro::Task<> make(VideoControllerConfiguration configuration);

    QPointer<Player> m_player;
    QPointer<NativeVideoController> m_native;
    bool m_settled = false;
};

} // namespace stelo
