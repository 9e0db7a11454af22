#pragma once

// The live players by handle. Channels name a player by its integer handle; whoever receives one
// (the video-output plugin) turns it into a player only through this registry, so a stale or made-up
// number reaches nothing.

#include <QtGlobal>

struct mpv_handle;

namespace stelo {

class PlayerRegistry {
public:
    // The new player's handle; handles start at 1 and are never reused.
    static qint64 add(mpv_handle *player);
    static void remove(qint64 handle);
    static bool contains(qint64 handle);
    // A new libmpv client of that player's core, owned by the caller (mpv_destroy); null when no
    // live player has the handle.
    static mpv_handle *createClient(qint64 handle);
};

} // namespace stelo
