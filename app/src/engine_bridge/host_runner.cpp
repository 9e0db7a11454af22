/*
 * Builds a HostRunner by loading a fixed list of plugin libraries from one folder, logging each
 * outcome and keeping it. Each library is looked for as folder/name.so, and the plugin host is
 * asked to call the registrar export named beside it in the table. A failure is logged as a
 * warning and loading goes on with the next library.
 */
#include "engine_bridge/host_runner.h"

#include "utils/log/fe_log.h"

namespace stelo {
namespace {

const QString kHostRunnerTag = QStringLiteral("HostRunner");

struct PluginLibrary {
    const char *name;
    const char *registrarExport;
};

// Libraries load in this order; a folder "plugins" gives "plugins/logbridge_plugin.so" for the
// first.
constexpr PluginLibrary kPluginLibraries[] = {
    {"logbridge_plugin", "LogbridgePluginCApiRegisterWithRegistrar"},
    {"playwatch_plugin", "PlaywatchPluginCApiRegisterWithRegistrar"},
    {"video_output_plugin", "VideoOutputPluginCApiRegisterWithRegistrar"},
};

QString describe(const engine::PluginLoad &load) {
    const QString detail = QString::fromStdString(load.detail);
    switch (load.result) {
    case engine::PluginLoadResult::Loaded:
        return QStringLiteral("registered from ") + detail;
    case engine::PluginLoadResult::LibraryMissing:
        return QStringLiteral("not loaded: no library at ") + detail;
    case engine::PluginLoadResult::LibraryFailed:
        return QStringLiteral("not loaded: ") + detail;
    case engine::PluginLoadResult::RegistrarMissing:
        return QStringLiteral("not loaded: the library has no export ") + detail;
    }
    // Reached only for a result none of the cases list, and then the bare detail is returned.
    return detail;
}

} // namespace

HostRunner::HostRunner(const QString &pluginFolder, std::shared_ptr<engine::Messenger> messenger,
                       engine::HostServices services)
    : m_host(std::move(messenger), std::move(services)) {
    for (const auto &library : kPluginLibraries) {
        const QString name = QString::fromLatin1(library.name);
        const QString path = pluginFolder + QLatin1Char('/') + name + QStringLiteral(".so");
        engine::PluginLoad load = m_host.loadPlugin(path.toStdString(), library.registrarExport);
        if (load.result == engine::PluginLoadResult::Loaded) {
            log.d(kHostRunnerTag, name + QLatin1Char(' ') + describe(load));
        } else {
            log.w(kHostRunnerTag, name + QLatin1Char(' ') + describe(load));
        }
        // Every library gets an entry in table order, loaded or not, so loads() always reports all
        // three.
        m_loads.emplace_back(name, std::move(load));
    }
}

} // namespace stelo
