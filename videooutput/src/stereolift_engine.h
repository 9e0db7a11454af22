#pragma once

// The stand-in for the 2D-to-3D engine behind the "stereolift" channel. The real depth-estimating
// engine is not part of this system; this one loads instantly (its per-frame step is the output's
// side-by-side pass) and speaks the channel as the application expects: "LoadEngine" makes the
// cache folder, replies, then calls "LoadEngineFinish" back.

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

#include <memory>

namespace videooutput {

class StereoliftEngine : public stelo::engine::Plugin {
public:
    static void RegisterWithRegistrar(stelo::engine::PluginRegistrar *registrar);

    explicit StereoliftEngine(std::shared_ptr<stelo::engine::BinaryMessenger> messenger);

    void HandleMethodCall(const stelo::engine::MethodCall &call,
                          std::unique_ptr<stelo::engine::MethodResult> result);

private:
    stelo::engine::MethodChannel m_channel;
};

} // namespace videooutput
