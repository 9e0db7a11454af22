#include "ui/widget/video/video3d_state.h"

#include "utils/async/run_detached.h"

#include <QGuiApplication>

namespace stelo {
namespace {

const QString kVideo3dStateTag = QStringLiteral("Video3d");

} // namespace

Video3dState::Video3dState(QObject *parent)
    : PlayerBoundState(parent)
    , m_wakeLock(QStringLiteral("Playing a video")) {
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &Video3dState::onApplicationStateChanged);
    }
    if (QCoreApplication::instance() != nullptr) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &Video3dState::onDetached);
    }
}

void Video3dState::bind(Player &player) {
    m_wakeLock.setHeld(player.playing());
    subscribe(connect(&player, &Player::playingChanged, this,
                      [this](bool playing) { m_wakeLock.setHeld(playing); }));
}

void Video3dState::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationSuspended) {
        pause();
    }
}

void Video3dState::onDetached() {
    pause();
    m_wakeLock.setHeld(false);
}

void Video3dState::pause() {
    if (Player *player = this->player()) {
        runDetached(player->pause(), kVideo3dStateTag);
    }
}

} // namespace stelo
