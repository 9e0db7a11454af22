#pragma once

// The native logging plugin's channel: it only acknowledges. Nothing in the application calls it;
// native callers log through the plugin's exports instead.

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

#include <memory>

namespace logbridge {

inline constexpr const char *kChannelName = "com.orvex.ferrule.qt/logbridge";

class LogbridgePlugin : public stelo::engine::Plugin {
public:
    static void RegisterWithRegistrar(stelo::engine::PluginRegistrar *registrar);

    ~LogbridgePlugin() override = default;

    void HandleMethodCall(const stelo::engine::MethodCall &call,
                          std::unique_ptr<stelo::engine::MethodResult> result);
};

} // namespace logbridge
