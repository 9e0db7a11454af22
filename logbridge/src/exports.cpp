// The plugin's only visible symbols. The library's global storage and its default crash handler
// are created when the plugin library is loaded.

#include "engine/plugin_abi.h"
#include "engine/plugin_registrar.h"
#include "log_setup.h"
#include "logbridge_plugin.h"
#include "native_log.h"

#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP

STELO_PLUGIN_EXPORT void LogbridgePluginCApiRegisterWithRegistrar(SteloPluginRegistrar *registrar) {
    logbridge::configureNativeLogging();
    if (auto *pluginRegistrar =
            stelo::engine::PluginRegistrarManager::getInstance().getRegistrar(registrar)) {
        logbridge::LogbridgePlugin::RegisterWithRegistrar(pluginRegistrar);
    }
}

STELO_PLUGIN_EXPORT void QuillWrite(int32_t level, const char *tag, const char *file, int32_t line,
                                    const char *message) {
    logbridge::writeRecord(level, tag, file, line, message);
}

STELO_PLUGIN_EXPORT void easylogging_write(int32_t level, const char *text) {
    logbridge::printLine(level, text);
}
