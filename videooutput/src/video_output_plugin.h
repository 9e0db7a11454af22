#pragma once

// The video-output plugin: on "com.tessmark/video_output" the application asks for one output per
// player and sets its filter and 2D-to-3D attributes; each output's texture is announced back with
// "VideoOutput.Resize" once it can take frames. "com.tessmark/event" carries the outputs' reports.
// A player is named by its handle, which is looked up among the host's live players: a number no
// live player has is refused.

#include "event_slot.h"
#include "video_output.h"

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

#include <functional>
#include <map>
#include <memory>

namespace videooutput {

class VideoOutputPlugin : public stelo::engine::Plugin {
public:
    using PlayerClient = std::function<void *(int64_t handle)>;

    static void RegisterWithRegistrar(stelo::engine::PluginRegistrar *registrar);

    VideoOutputPlugin(PlayerClient playerClient, VideoOutput::Services services);
    ~VideoOutputPlugin() override;

    // Every call gets exactly one reply.
    void HandleMethodCall(const stelo::engine::MethodCall &call,
                          std::unique_ptr<stelo::engine::MethodResult> result);

private:
    bool Create(const stelo::engine::EncodableValue &arguments);
    VideoOutput *Find(const stelo::engine::EncodableValue &arguments);

    PlayerClient m_playerClient;
    VideoOutput::Services m_services;
    std::map<int64_t, std::unique_ptr<VideoOutput>> m_outputs;
};

} // namespace videooutput
