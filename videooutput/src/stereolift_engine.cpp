/*
 * Serves the "stereolift" method channel. Registration builds the plugin, routes the channel's
 * calls to it, and hands ownership to the registrar. Only LoadEngine is handled: it creates the
 * requested cache folder, replies, and then invokes LoadEngineFinish on the plugin's own channel.
 */
#include "stereolift_engine.h"

#include <filesystem>
#include <system_error>

namespace videooutput {

using stelo::engine::EncodableValue;
using stelo::engine::MethodCall;
using stelo::engine::MethodResult;

void StereoliftEngine::RegisterWithRegistrar(stelo::engine::PluginRegistrar *registrar) {
    auto engine = std::make_unique<StereoliftEngine>(registrar->messenger());
    const stelo::engine::MethodChannel channel(registrar->messenger(), "stereolift");
    channel.setMethodCallHandler(
        [raw = engine.get()](const MethodCall &call, std::unique_ptr<MethodResult> result) {
            raw->HandleMethodCall(call, std::move(result));
        });
    registrar->addPlugin(std::move(engine));
}

StereoliftEngine::StereoliftEngine(std::shared_ptr<stelo::engine::BinaryMessenger> messenger)
    : m_channel(std::move(messenger), "stereolift") {}

void StereoliftEngine::HandleMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result) {
    if (call.method != "LoadEngine") {
        result->notImplemented();
        return;
    }
    const EncodableValue *cacheDir = call.arguments.find("cacheDir");
    const auto *path = cacheDir != nullptr ? cacheDir->getIf<std::string>() : nullptr;
    // Missing, empty and relative paths are all refused: "cache" fails, while "/tmp/cache" passes.
    if (path == nullptr || path->empty() || !std::filesystem::path(*path).is_absolute()) {
        result->error("LoadEngine Invalid arguments");
        return;
    }
    std::error_code error;
    // If the folder already exists, create_directories reports no error, so a repeated LoadEngine
    // call succeeds again.
    std::filesystem::create_directories(*path, error);
    if (error) {
        result->error("LoadEngine failed", error.message());
        return;
    }
    // The success reply is sent before LoadEngineFinish is invoked, and a failed call sends no
    // finish call at all.
    result->success();
    m_channel.invokeMethod("LoadEngineFinish");
}

} // namespace videooutput
