#include "engine_bridge/host_services.h"

#include "utils/media/player_registry.h"

namespace stelo {

std::shared_ptr<engine::TextureRegistry> hostTextures() {
    // Never destroyed, like the messenger: plugin threads may still mark frames during exit.
    static auto *textures =
        new std::shared_ptr<engine::TextureRegistry>(std::make_shared<engine::TextureRegistry>());
    return *textures;
}

engine::HostServices hostServices() {
    return {hostTextures(), [](int64_t handle) {
                return PlayerRegistry::createClient(handle);
            }};
}

} // namespace stelo
