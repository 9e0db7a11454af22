#pragma once

// The application's executable is the host runner: before the application starts, it loads the
// native plugins that lie beside it and calls each one's registrar export. A missing or broken
// plugin is logged and the application goes on without it.

#include "engine/plugin_host.h"
#include "engine_bridge/host_messenger.h"
#include "engine_bridge/host_services.h"

#include <QString>

#include <utility>
#include <vector>

namespace stelo {

class HostRunner {
public:
    explicit HostRunner(const QString &pluginFolder,
                        std::shared_ptr<engine::Messenger> messenger = hostMessenger(),
                        engine::HostServices services = hostServices());
    HostRunner(const HostRunner &) = delete;
    HostRunner &operator=(const HostRunner &) = delete;
    // The plugins go first, then the messenger stops.
    ~HostRunner() = default;

    // What became of each plugin library, by library name.
    const std::vector<std::pair<QString, engine::PluginLoad>> &loads() const { return m_loads; }

private:
    engine::PluginHost m_host;
    std::vector<std::pair<QString, engine::PluginLoad>> m_loads;
};

} // namespace stelo
