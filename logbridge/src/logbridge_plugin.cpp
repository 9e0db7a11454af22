#include "logbridge_plugin.h"

namespace logbridge {

void LogbridgePlugin::RegisterWithRegistrar(stelo::engine::PluginRegistrar *registrar) {
    const stelo::engine::MethodChannel channel(registrar->messenger(), kChannelName);
    auto plugin = std::make_unique<LogbridgePlugin>();
    channel.setMethodCallHandler(
        [plugin = plugin.get()](const stelo::engine::MethodCall &call,
                                std::unique_ptr<stelo::engine::MethodResult> result) {
            plugin->HandleMethodCall(call, std::move(result));
        });
    registrar->addPlugin(std::move(plugin));
}

void LogbridgePlugin::HandleMethodCall(const stelo::engine::MethodCall &call,
                                       std::unique_ptr<stelo::engine::MethodResult> result) {
    if (call.method == "method_init" || call.method == "method_set_uid") {
        result->success();
    } else {
        result->notImplemented();
    }
}

} // namespace logbridge
