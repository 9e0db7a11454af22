#pragma once

// One video output: a player's picture drawn into a texture of the host. It exists from
// "VideoOutputManager.Create" to "VideoOutputManager.Dispose"; its drawing state lives on as the
// texture's data until the host's render thread releases it.

#include "core_watch.h"
#include "event_slot.h"
#include "frame_renderer.h"
#include "output_attributes.h"

#include "engine/binary_messenger.h"
#include "engine/remote_textures.h"
#include "media/mpv_library.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace videooutput {

inline constexpr const char *kChannel = "com.tessmark/video_output";

struct OutputSettings {
    int width = 1;
    int height = 1;
    std::string fragmentGlsl;
};

class VideoOutput {
public:
    struct Services {
        std::shared_ptr<stelo::engine::BinaryMessenger> messenger;
        std::shared_ptr<stelo::engine::RemoteTextures> textures;
        std::shared_ptr<stelo::engine::EventSinkSlot> events;
    };

    // Takes over the libmpv client. Null when the host refuses the texture.
    static std::unique_ptr<VideoOutput> create(const stelo::media::MpvFunctions &mpv, int64_t handle,
                                               mpv_handle *client, const OutputSettings &settings,
                                               const Services &services);
    VideoOutput(const VideoOutput &) = delete;
    VideoOutput &operator=(const VideoOutput &) = delete;
    // Gives the texture back; the host releases the drawing state on its render thread.
    ~VideoOutput();

    int64_t textureId() const;
    // Says "VideoOutput.Resize" again for an application that missed it or whose window went;
    // one not set up (yet, or again after its context ended) is announced once a window has set
    // it up.
    void announceAgain();
    void setUniforms(const FilterUniforms &uniforms);
    void setTranspose(const TransposeAttributes &transpose);

private:
    struct State;

    explicit VideoOutput(std::shared_ptr<State> state)
        : m_state(std::move(state)) {}

    static int frame(void *data, SteloGlGetProcAddress getProcAddress, SteloGlFrame *frame);
    static void release(void *data, SteloGlGetProcAddress getProcAddress);
    static void onUpdate(void *data);

    std::shared_ptr<State> m_state;
};

} // namespace videooutput
