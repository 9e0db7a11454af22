/*
 * Connects the GameMonitor to the engine. RegisterWithRegistrar builds the plugin, sends method
 * calls to HandleMethodCall and hands the event sink of a listen to PlaywatchStreamHandler. Both
 * share one EventSinkSlot with the monitor. Each method call is mapped onto one monitor operation
 * and answered with success, an error or not implemented.
 */
#include "playwatch_plugin.h"

#include "linux_probes.h"
#include "trace.h"

#include "engine/plugin_abi.h"
#include "engine/report_error.h"
#include "win32/os_version.h"

#include <system_error>

namespace playwatch {

using stelo::engine::EncodableValue;
using stelo::engine::MethodCall;
using stelo::engine::MethodResult;

void PlaywatchPlugin::RegisterWithRegistrar(stelo::engine::PluginRegistrar *registrar) {
    const auto &messenger = registrar->messenger();
    const stelo::engine::MethodChannel channel(messenger, "playwatch");
    // The same slot goes to the monitor and to the stream handler, so a sink set on listen is the
    // one the monitor sends through.
    auto sinks = std::make_shared<EventSinkSlot>();
    auto plugin = std::make_unique<PlaywatchPlugin>(sinks, std::make_shared<LinuxProbes>(),
                                                    std::make_shared<SteadyMonitorClock>());
    // The registrar owns the plugin and takes it down before the messenger goes away.
    channel.setMethodCallHandler(
        [raw = plugin.get()](const MethodCall &call, std::unique_ptr<MethodResult> result) {
            raw->HandleMethodCall(call, std::move(result));
        });
    const stelo::engine::EventChannel events(messenger, "playwatch/event");
    events.setStreamHandler(std::make_unique<PlaywatchStreamHandler>(std::move(sinks)));
    // The plugin is handed over last, after both handlers are set.
    registrar->addPlugin(std::move(plugin));
}

PlaywatchPlugin::PlaywatchPlugin(std::shared_ptr<EventSinkSlot> sinks, std::shared_ptr<SystemProbes> probes,
                                 std::shared_ptr<const MonitorClock> clock, MonitorSettings settings)
    : m_monitor(std::move(sinks), std::move(probes), std::move(clock), settings) {}

PlaywatchPlugin::~PlaywatchPlugin() = default;

void PlaywatchPlugin::HandleMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result) {
    const std::string &method = call.method;
    if (method == "getPlatformVersion") {
        result->success(PlatformVersionText());
    } else if (method == "startPlaywatch") {
        m_monitor.StartMonitoring();
        result->success();
    } else if (method == "stopPlaywatch") {
        m_monitor.StopPlaywatch();
        result->success();
    } else if (method == "addGame") {
        bool added = false;
        try {
            // A failed thread start is logged and answered with the same error as bad arguments,
            // though the game stays registered.
            added = m_monitor.AddGame(call.arguments);
        } catch (const std::system_error &error) {
            traceErr(std::string("addGame failed: ") + error.what());
        }
        if (added) {
            result->success();
        } else {
            result->error("AddGame Invalid arguments");
        }
    } else if (method == "removeGame") {
        // Only a string argument is accepted; any other value gets the error reply without
        // touching the monitor.
        const std::string *gameId = call.arguments.getIf<std::string>();
        bool removed = false;
        if (gameId) {
            try {
                m_monitor.RemoveGame(*gameId);
                removed = true;
            } catch (const std::system_error &error) {
                traceErr(std::string("removeGame failed: ") + error.what());
            }
        }
        if (removed) {
            result->success();
        } else {
            result->error("RemoveGame Invalid arguments");
        }
    } else if (method == "removeAllGames") {
        try {
            m_monitor.RemoveAllGames();
            result->success();
        } catch (const std::system_error &error) {
            traceErr(std::string("removeAllGames failed: ") + error.what());
            // A std::system_error from emptying the registry is logged and answered with an error.
            result->error("removeAllGames Invalid arguments");
        }
    } else if (method == "getAllStatus") {
        result->success(m_monitor.BuildStatusMap());
    } else {
        // Unknown method names get notImplemented, so every call is still answered.
        result->notImplemented();
    }
}

std::optional<stelo::engine::StreamError>
PlaywatchStreamHandler::OnListenInternal(const EncodableValue &,
                                         std::unique_ptr<stelo::engine::EventSink> events) {
    // Each listen replaces the sink in the slot.
    m_sinks->set(std::move(events));
    traceOut("PlaywatchStreamHandler OnListenInternal ok");
    return std::nullopt;
}

std::optional<stelo::engine::StreamError> PlaywatchStreamHandler::OnCancelInternal(const EncodableValue &) {
    m_sinks->clear();
    traceOut("PlaywatchStreamHandler OnCancelInternal ok");
    return std::nullopt;
}

std::string PlatformVersionText() {
    std::string text = "Windows ";
    // Checked from the newest version down, so the first match wins: 6.3 fails the 10 check and
    // gives "Windows 8"; below 6.1 only "Windows " is returned.
    if (stelo::win32::verifyVersionAtLeast(10, 0, 0)) {
        text += "10+";
    } else if (stelo::win32::verifyVersionAtLeast(6, 2, 0)) {
        text += "8";
    } else if (stelo::win32::verifyVersionAtLeast(6, 1, 0)) {
        text += "7";
    }
    return text;
}

} // namespace playwatch

// The host calls this through the C interface, so nothing may unwind out of it.
STELO_PLUGIN_EXPORT void PlaywatchPluginCApiRegisterWithRegistrar(SteloPluginRegistrar *handle) noexcept {
    try {
        // A handle with no registrar registers nothing.
        if (auto *registrar = stelo::engine::PluginRegistrarManager::getInstance().getRegistrar(handle)) {
            playwatch::PlaywatchPlugin::RegisterWithRegistrar(registrar);
        }
    } catch (...) {
        // Every exception is reported here instead of crossing the C boundary.
        stelo::engine::reportCurrentException("playwatch registration");
    }
}
