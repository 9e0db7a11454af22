#pragma once

// The plugin side of the plugin boundary. A plugin's registrar export asks the manager for the
// registrar object of the handle it was given, creates its channels on the registrar's messenger
// and hands its plugin object to the registrar, which owns it until the host takes the registrar
// down.
//
//   STELO_PLUGIN_EXPORT void ExamplePluginCApiRegisterWithRegistrar(SteloPluginRegistrar *handle)
//   {
//       if (auto *registrar = PluginRegistrarManager::getInstance().getRegistrar(handle)) {
//           ExamplePlugin::RegisterWithRegistrar(registrar);
//       }
//   }

#include "engine/binary_messenger.h"
#include "engine/plugin_abi.h"
#include "engine/remote_textures.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace stelo::engine {

class Plugin {
public:
    virtual ~Plugin() = default;
};

class PluginRegistrar {
public:
    explicit PluginRegistrar(SteloPluginRegistrar *handle);
    PluginRegistrar(const PluginRegistrar &) = delete;
    PluginRegistrar &operator=(const PluginRegistrar &) = delete;
    // Plugins go newest first.
    ~PluginRegistrar();

    const std::shared_ptr<BinaryMessenger> &messenger() const { return m_messenger; }
    const std::shared_ptr<RemoteTextures> &textures() const { return m_textures; }
    // A new libmpv client (mpv_handle *) of the live player with that handle, or null.
    void *playerClient(int64_t handle) const;
    void addPlugin(std::unique_ptr<Plugin> plugin);

private:
    SteloPluginRegistrar *m_handle;
    std::shared_ptr<BinaryMessenger> m_messenger;
    std::shared_ptr<RemoteTextures> m_textures;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

class PluginRegistrarManager {
public:
    static PluginRegistrarManager &getInstance();

    // The registrar object for a host handle, made on first use and destroyed when the host
    // destroys the handle; null when the host speaks another version of the interface.
    PluginRegistrar *getRegistrar(SteloPluginRegistrar *handle);

private:
    PluginRegistrarManager() = default;
    static void onRegistrarDestroyed(SteloPluginRegistrar *handle, void *userData);

    std::mutex m_mutex;
    std::map<SteloPluginRegistrar *, std::unique_ptr<PluginRegistrar>> m_registrars;
};

} // namespace stelo::engine
