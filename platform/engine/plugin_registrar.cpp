#include "engine/plugin_registrar.h"

#include "engine/remote_messenger.h"

namespace stelo::engine {

PluginRegistrar::PluginRegistrar(SteloPluginRegistrar *handle)
    : m_handle(handle)
    , m_messenger(std::make_shared<RemoteMessenger>(handle->api, handle->api->registrarMessenger(handle)))
    , m_textures(std::make_shared<RemoteTextures>(handle->api, handle->api->registrarTextures(handle))) {}

void *PluginRegistrar::playerClient(int64_t handle) const {
    return m_handle->api->registrarPlayerClient(m_handle, handle);
}

PluginRegistrar::~PluginRegistrar() {
    while (!m_plugins.empty()) {
        m_plugins.pop_back();
    }
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
    m_plugins.push_back(std::move(plugin));
}

PluginRegistrarManager &PluginRegistrarManager::getInstance() {
    // Never destroyed: a host may take its registrars down during process exit, after static
    // objects of this library are gone.
    static auto *instance = new PluginRegistrarManager();
    return *instance;
}

PluginRegistrar *PluginRegistrarManager::getRegistrar(SteloPluginRegistrar *handle) {
    if (handle == nullptr || handle->api == nullptr || handle->api->version != STELO_ENGINE_API_VERSION) {
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    auto &registrar = m_registrars[handle];
    if (!registrar) {
        registrar = std::make_unique<PluginRegistrar>(handle);
        handle->api->registrarSetDestroyedCallback(handle, &onRegistrarDestroyed, this);
    }
    return registrar.get();
}

void PluginRegistrarManager::onRegistrarDestroyed(SteloPluginRegistrar *handle, void *userData) {
    auto *manager = static_cast<PluginRegistrarManager *>(userData);
    std::unique_ptr<PluginRegistrar> registrar;
    {
        std::lock_guard lock(manager->m_mutex);
        auto it = manager->m_registrars.find(handle);
        if (it == manager->m_registrars.end()) {
            return;
        }
        registrar = std::move(it->second);
        manager->m_registrars.erase(it);
    }
}

} // namespace stelo::engine
