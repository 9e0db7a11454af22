#pragma once

// What the player plays: media items with extras the application attaches, and a playlist of them
// with the playing index.

#include <QList>
#include <QString>
#include <QVariantMap>

namespace stelo {

struct Media {
    QString uri;
    QVariantMap extras;

    bool operator==(const Media &) const = default;
};

struct Playlist {
    QList<Media> medias;
    int index = 0;

    bool operator==(const Playlist &) const = default;
};

enum class PlaylistMode {
    none,   // stop after the last item
    single, // repeat the current item
    loop,   // start again with the first item after the last
};

} // namespace stelo
