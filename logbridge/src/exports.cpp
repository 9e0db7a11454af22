// The plugin's only visible symbols. The library's global storage and its default crash handler
// are created when the plugin library is loaded.

#include "engine/plugin_abi.h"
#include "engine/plugin_registrar.h"
#include "engine/report_error.h"
#include "log_setup.h"
#include "logbridge_plugin.h"
#include "native_log.h"

#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP

// Callers are C code: a failure is reported and the call returns, nothing unwinds into them.

STELO_PLUGIN_EXPORT void LogbridgePluginCApiRegisterWithRegistrar(SteloPluginRegistrar *registrar) noexcept {
    try {
        logbridge::configureNativeLogging();
        if (auto *pluginRegistrar =
                stelo::engine::PluginRegistrarManager::getInstance().getRegistrar(registrar)) {
            logbridge::LogbridgePlugin::RegisterWithRegistrar(pluginRegistrar);
        }
    } catch (...) {
        stelo::engine::reportCurrentException("logbridge registration");
    }
}

STELO_PLUGIN_EXPORT void QuillWrite(int32_t level, const char *tag, const char *file, int32_t line,
                                    const char *message) noexcept {
    try {
        logbridge::writeRecord(level, tag, file, line, message);
    } catch (...) {
        stelo::engine::reportCurrentException("QuillWrite");
    }
}

STELO_PLUGIN_EXPORT void easylogging_write(int32_t level, const char *text) noexcept {
    try {
        logbridge::printLine(level, text);
    } catch (...) {
        stelo::engine::reportCurrentException("easylogging_write");
    }
}
