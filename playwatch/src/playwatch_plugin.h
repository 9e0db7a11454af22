#pragma once

// The game monitor as a plugin of the engine: the method channel "playwatch", on which the
// application registers games, and the event channel "playwatch/event", on which the monitor
// sends the status of every registered game whenever one of them changes state.

#include "game_monitor.h"

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

#include <memory>

namespace playwatch {

class PlaywatchPlugin : public stelo::engine::Plugin {
public:
    // Creates the channels on the registrar's messenger and hands the plugin to the registrar.
    static void RegisterWithRegistrar(stelo::engine::PluginRegistrar *registrar);

    PlaywatchPlugin(std::shared_ptr<EventSinkSlot> sinks, std::shared_ptr<SystemProbes> probes,
                    std::shared_ptr<const MonitorClock> clock, MonitorSettings settings = {});
    ~PlaywatchPlugin() override;

    // Every call gets exactly one reply.
    void HandleMethodCall(const stelo::engine::MethodCall &call,
                          std::unique_ptr<stelo::engine::MethodResult> result);

private:
    GameMonitor m_monitor;
};

// Serves "playwatch/event": the sink of a listen goes into the slot the monitor sends through.
class PlaywatchStreamHandler : public stelo::engine::StreamHandler {
public:
    explicit PlaywatchStreamHandler(std::shared_ptr<EventSinkSlot> sinks)
        : m_sinks(std::move(sinks)) {}
    ~PlaywatchStreamHandler() override = default;

protected:
    std::optional<stelo::engine::StreamError>
    OnListenInternal(const stelo::engine::EncodableValue &arguments,
                     std::unique_ptr<stelo::engine::EventSink> events) override;
    std::optional<stelo::engine::StreamError>
    OnCancelInternal(const stelo::engine::EncodableValue &arguments) override;

private:
    std::shared_ptr<EventSinkSlot> m_sinks;
};

// "Windows " and "10+", "8", "7" or nothing, by the version the system reports.
std::string PlatformVersionText();

} // namespace playwatch
