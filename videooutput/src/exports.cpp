// The plugin's only visible symbol. Its caller is C code: a failure is reported and the call
// returns, nothing unwinds into it.

#include "video_output_plugin.h"

#include "engine/plugin_abi.h"
#include "engine/report_error.h"

STELO_PLUGIN_EXPORT void VideoOutputPluginCApiRegisterWithRegistrar(SteloPluginRegistrar *handle) noexcept {
    try {
        if (auto *registrar = stelo::engine::PluginRegistrarManager::getInstance().getRegistrar(handle)) {
            videooutput::VideoOutputPlugin::RegisterWithRegistrar(registrar);
        }
    } catch (...) {
        stelo::engine::reportCurrentException("video output registration");
    }
}
