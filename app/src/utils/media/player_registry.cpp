#include "utils/media/player_registry.h"

#include "media/mpv_library.h"

#include <map>
#include <mutex>

namespace stelo {
namespace {

struct Registry {
    std::mutex mutex;
    qint64 nextHandle = 1;
    std::map<qint64, mpv_handle *> players;
};

Registry &registry() {
    // Never destroyed: plugin threads may ask during process exit.
    static auto *instance = new Registry();
    return *instance;
}

} // namespace

qint64 PlayerRegistry::add(mpv_handle *player) {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const qint64 handle = r.nextHandle++;
    r.players.emplace(handle, player);
    return handle;
}

void PlayerRegistry::remove(qint64 handle) {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.players.erase(handle);
}

bool PlayerRegistry::contains(qint64 handle) {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.players.count(handle) > 0;
}

mpv_handle *PlayerRegistry::createClient(qint64 handle) {
    Registry &r = registry();
    // Under the lock, so the player cannot be destroyed while its core gains the new client.
    std::lock_guard lock(r.mutex);
    auto it = r.players.find(handle);
    if (it == r.players.end()) {
        return nullptr;
    }
    // A live player has loaded libmpv.
    return media::MpvLibrary::process().functions()->mpv_create_client(it->second, "video_output");
}

} // namespace stelo
