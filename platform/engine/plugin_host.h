#pragma once

// The host side of the plugin boundary: loads plugin libraries, gives each registration a
// registrar backed by the plugins' end of the host's messenger, and takes the plugins down again before the
// messenger stops. Libraries stay loaded for the life of the process: their threads and static objects may
// outlive the host, and unloading code that is still referenced is not worth the risk.

#include "engine/messenger.h"
#include "engine/plugin_abi.h"
#include "engine/texture_registry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stelo::engine {

struct HostRegistrar;

enum class PluginLoadResult {
    Loaded,
    LibraryMissing,   // no file at the path
    LibraryFailed,    // the file is there but the loader refused it
    RegistrarMissing, // the library has no such registrar export
};

struct PluginLoad {
    PluginLoadResult result;
    std::string detail; // the path, the loader's message or the export name
};

// What the host gives plugins besides messages.
struct HostServices {
    std::shared_ptr<TextureRegistry> textures = std::make_shared<TextureRegistry>();
    // A new libmpv client of the live player with that handle, or null.
    std::function<void *(int64_t handle)> playerClient;
};

class PluginHost {
public:
    explicit PluginHost(std::shared_ptr<Messenger> messenger, HostServices services = {});
    PluginHost(const PluginHost &) = delete;
    PluginHost &operator=(const PluginHost &) = delete;
    // Registrars go newest first, taking their plugins with them; then the messenger shuts down.
    ~PluginHost();

    PluginLoad loadPlugin(const std::filesystem::path &library, const std::string &registrarExport);
    // Calls a registrar export with a new registrar.
    void registerPlugin(SteloRegisterWithRegistrarFunction registerWithRegistrar);

    const std::shared_ptr<Messenger> &messenger() const { return m_messenger; }

private:
    std::shared_ptr<Messenger> m_messenger;
    HostServices m_services;
    std::vector<std::unique_ptr<HostRegistrar>> m_registrars;
};

} // namespace stelo::engine
