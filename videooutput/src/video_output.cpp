#include "video_output.h"

#include "engine/method_channel.h"

namespace videooutput {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;

struct VideoOutput::State {
    State(const stelo::media::MpvFunctions &mpv, int64_t handle, mpv_handle *client,
          const OutputSettings &settings, Services services)
        : mpv(mpv)
        , handle(handle)
        , client(client)
        , width(settings.width)
        , height(settings.height)
        , services(std::move(services))
        , watch(CoreWatch::start(mpv, client,
                                 [textures = this->services.textures, id = textureId] {
                                     if (const int64_t known = id->load(); known > 0) {
                                         textures->markFrameAvailable(known);
                                     }
                                 }))
        , renderer(mpv, client, *watch, settings.fragmentGlsl, settings.width, settings.height) {}

    const stelo::media::MpvFunctions &mpv;
    const int64_t handle;
    mpv_handle *const client;
    const int width;
    const int height;
    const Services services;
    // Shared with the core watch, which asks for a new picture when the video's size changes.
    const std::shared_ptr<std::atomic<int64_t>> textureId = std::make_shared<std::atomic<int64_t>>(-1);
    // The texture has been announced: it can take frames.
    std::atomic<bool> announced = false;
    const std::shared_ptr<CoreWatch> watch;

    std::mutex mutex; // guards the attributes
    FilterUniforms uniforms;
    TransposeAttributes transpose;
    uint64_t attributesSerial = 0;

    // Render thread only.
    FrameRenderer renderer;
    bool failed = false;
    // The renderer went with its context: video has to be switched on again for the next one.
    bool rebuilding = false;

    // Render thread: the output draws no more.
    void fail(const std::string &error) {
        failed = true;
        services.events->send("VideoOutput " + std::to_string(handle) + " cannot draw: " + error);
    }

    void announce() const {
        const stelo::engine::MethodChannel channel(services.messenger, kChannel);
        channel.invokeMethod("VideoOutput.Resize",
                             EncodableMap{{"handle", handle},
                                          {"id", textureId->load()},
                                          {"rect", EncodableMap{{"left", 0.0},
                                                                {"top", 0.0},
                                                                {"width", static_cast<double>(width)},
                                                                {"height", static_cast<double>(height)}}}});
    }
};

std::unique_ptr<VideoOutput> VideoOutput::create(const stelo::media::MpvFunctions &mpv, int64_t handle,
                                                 mpv_handle *client, const OutputSettings &settings,
                                                 const Services &services) {
    auto state = std::make_shared<State>(mpv, handle, client, settings, services);
    const int64_t id =
        services.textures->add(&VideoOutput::frame, &VideoOutput::release, new std::shared_ptr<State>(state));
    if (id < 0) {
        return nullptr;
    }
    *state->textureId = id;
    return std::unique_ptr<VideoOutput>(new VideoOutput(std::move(state)));
}

VideoOutput::~VideoOutput() {
    m_state->services.textures->remove(*m_state->textureId);
}

int64_t VideoOutput::textureId() const {
    return *m_state->textureId;
}

void VideoOutput::announceAgain() {
    if (m_state->announced) {
        m_state->announce();
    } else {
        // Not set up yet (no window has drawn it): ask the host to serve it again; the
        // announcement follows the set-up.
        m_state->services.textures->markFrameAvailable(*m_state->textureId);
    }
}

void VideoOutput::setUniforms(const FilterUniforms &uniforms) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->uniforms = uniforms;
        ++m_state->attributesSerial;
    }
    m_state->services.textures->markFrameAvailable(*m_state->textureId);
}

void VideoOutput::setTranspose(const TransposeAttributes &transpose) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->transpose = transpose;
        ++m_state->attributesSerial;
    }
    m_state->services.textures->markFrameAvailable(*m_state->textureId);
}

int VideoOutput::frame(void *data, SteloGlGetProcAddress getProcAddress, SteloGlFrame *frame) {
    State &state = **static_cast<std::shared_ptr<State> *>(data);
    if (frame == nullptr) {
        // The context ends: the renderer goes with it, and the next context builds its own.
        if (state.renderer.initialised()) {
            state.renderer.destroy();
            state.rebuilding = true;
            state.announced = false;
        }
        return 0;
    }
    if (state.failed) {
        return 0;
    }
    if (!state.renderer.initialised()) {
        std::string error;
        if (!state.renderer.init(getProcAddress, &VideoOutput::onUpdate, &state, error)) {
            state.fail(error);
            return 0;
        }
        if (!error.empty()) {
            state.services.events->send("VideoOutput " + std::to_string(state.handle) +
                                        " draws unfiltered: " + error);
        }
        if (state.rebuilding) {
            // Freeing libmpv's renderer switched the video off; the asynchronous call does not
            // wait for the core.
            state.rebuilding = false;
            const char *automatic = "auto";
            state.mpv.mpv_set_property_async(state.client, 0, "vid", MPV_FORMAT_STRING, &automatic);
        }
        // The texture can take frames now: the player may start.
        state.announce();
        state.announced = true;
    }
    FilterUniforms uniforms;
    TransposeAttributes transpose;
    uint64_t serial = 0;
    {
        std::lock_guard lock(state.mutex);
        uniforms = state.uniforms;
        transpose = state.transpose;
        serial = state.attributesSerial;
    }
    std::string error;
    const bool drawn = state.renderer.draw(uniforms, transpose, serial, frame, error);
    if (!error.empty()) {
        state.fail(error);
    }
    return drawn ? 1 : 0;
}

void VideoOutput::release(void *data, SteloGlGetProcAddress getProcAddress) {
    const std::unique_ptr<std::shared_ptr<State>> owned(static_cast<std::shared_ptr<State> *>(data));
    State &state = **owned;
    if (getProcAddress == nullptr && state.renderer.initialised()) {
        // libmpv's renderer can only go with its context current, and the core not before it:
        // without a context (the host is ending) both are left to the end of the process.
        return;
    }
    state.renderer.destroy();
    // Ending the client waits for the core: the watch's thread does it.
    state.watch->finish();
}

void VideoOutput::onUpdate(void *data) {
    const State &state = *static_cast<State *>(data);
    state.services.textures->markFrameAvailable(*state.textureId);
}

} // namespace videooutput
