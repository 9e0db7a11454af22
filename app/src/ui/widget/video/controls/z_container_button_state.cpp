#include "ui/widget/video/controls/z_container_button_state.h"

#include "ui/widget/zcontainer/z_container_manager.h"

namespace stelo {

MaterialDesktopZContainerButtonState::MaterialDesktopZContainerButtonState(QObject *parent)
    : PlayerBoundState(parent) {
    connect(&ZContainerManager::getInstance(), &ZContainerManager::enableZChanged, this, [this] {
        emit enableZChanged();
        emit pictureChanged();
    });
}

void MaterialDesktopZContainerButtonState::bind(Player &player) {
    m_is3DVideo = _getCurrentIs3D(player.playlist());
    subscribe(connect(&player, &Player::playlistChanged, this, [this](const Playlist &playlist) {
        const bool is3D = _getCurrentIs3D(playlist);
        if (is3D != m_is3DVideo) {
            m_is3DVideo = is3D;
            emit is3DVideoChanged();
            emit pictureChanged();
        }
    }));
    emit is3DVideoChanged();
    emit pictureChanged();
}

bool MaterialDesktopZContainerButtonState::enableZ() const {
    return ZContainerManager::getInstance().enableZ();
}

void MaterialDesktopZContainerButtonState::toggle() {
    ZContainerManager::getInstance().setEnableZ(!enableZ());
}

bool MaterialDesktopZContainerButtonState::_getCurrentIs3D(const Playlist &playlist) {
    if (playlist.index < 0 || playlist.index >= playlist.medias.size()) {
        return false;
    }
    const QVariant is3D = playlist.medias.at(playlist.index).extras.value(QStringLiteral("is3D"));
    return is3D.typeId() == QMetaType::Bool && is3D.toBool();
}

QString MaterialDesktopZContainerButtonState::pictureFor(bool is3DVideo, bool enableZ) {
    if (is3DVideo) {
        return enableZ ? QStringLiteral("images/ic_video_player_3d_on.svg")
                       : QStringLiteral("images/ic_video_player_3d_off.svg");
    }
    return enableZ ? QStringLiteral("images/ic_video_player_ai3d_on.svg")
                   : QStringLiteral("images/ic_video_player_ai3d_off.svg");
}

QSizeF MaterialDesktopZContainerButtonState::pictureSizeFor(bool is3DVideo) {
    return is3DVideo ? QSizeF(32, 32) : QSizeF(65, 31);
}

} // namespace stelo
