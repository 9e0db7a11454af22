#include "video_output_plugin.h"

#include "stereolift_engine.h"

#include "engine/event_channel.h"
#include "media/mpv_library.h"

#include <charconv>

namespace videooutput {

using stelo::engine::EncodableMap;
using stelo::engine::EncodableValue;
using stelo::engine::MethodCall;
using stelo::engine::MethodResult;

namespace {

// The decimal text of a positive integer, as the configuration's sizes come.
std::optional<int> parseSize(const EncodableValue *value) {
    const auto *text = value != nullptr ? value->getIf<std::string>() : nullptr;
    int size = 0;
    if (text == nullptr || text->empty()) {
        return std::nullopt;
    }
    const char *end = text->data() + text->size();
    const auto [rest, error] = std::from_chars(text->data(), end, size);
    if (error != std::errc() || rest != end || size <= 0 || size > 16384) {
        return std::nullopt;
    }
    return size;
}

std::optional<OutputSettings> parseSettings(const EncodableValue &arguments) {
    const EncodableValue *configuration = arguments.find("configuration");
    if (configuration == nullptr) {
        return std::nullopt;
    }
    const std::optional<int> width = parseSize(configuration->find("width"));
    const std::optional<int> height = parseSize(configuration->find("height"));
    if (!width || !height) {
        return std::nullopt;
    }
    OutputSettings settings{*width, *height, {}};
    if (const EncodableValue *filter = configuration->find("video_filter")) {
        if (const EncodableValue *glsl = filter->find("fragment_glsl")) {
            if (const auto *text = glsl->getIf<std::string>()) {
                settings.fragmentGlsl = *text;
            }
        }
    }
    return settings;
}

} // namespace

void VideoOutputPlugin::RegisterWithRegistrar(stelo::engine::PluginRegistrar *registrar) {
    const auto &messenger = registrar->messenger();
    auto events = std::make_shared<stelo::engine::EventSinkSlot>();
    auto plugin = std::make_unique<VideoOutputPlugin>(
        [registrar](int64_t handle) { return registrar->playerClient(handle); },
        VideoOutput::Services{messenger, registrar->textures(), events});
    const stelo::engine::MethodChannel channel(messenger, kChannel);
    // The registrar owns the plugin and takes it down before the messenger goes away.
    channel.setMethodCallHandler(
        [raw = plugin.get()](const MethodCall &call, std::unique_ptr<MethodResult> result) {
            raw->HandleMethodCall(call, std::move(result));
        });
    const stelo::engine::EventChannel eventChannel(messenger, "com.tessmark/event");
    eventChannel.setStreamHandler(std::make_unique<EventSlotHandler>(events));
    registrar->addPlugin(std::move(plugin));
    StereoliftEngine::RegisterWithRegistrar(registrar);
}

VideoOutputPlugin::VideoOutputPlugin(PlayerClient playerClient, VideoOutput::Services services)
    : m_playerClient(std::move(playerClient))
    , m_services(std::move(services)) {}

VideoOutputPlugin::~VideoOutputPlugin() = default;

void VideoOutputPlugin::HandleMethodCall(const MethodCall &call, std::unique_ptr<MethodResult> result) {
    const std::string &method = call.method;
    const std::string invalid = method + " Invalid arguments";
    if (method == "VideoOutputManager.Create") {
        if (Create(call.arguments)) {
            result->success();
        } else {
            result->error(invalid);
        }
    } else if (method == "VideoOutputManager.SetVideoFilterAttributes") {
        VideoOutput *output = Find(call.arguments);
        const EncodableValue *configuration = call.arguments.find("configuration");
        const auto uniforms = configuration != nullptr ? parseUniforms(*configuration) : std::nullopt;
        if (output == nullptr || !uniforms) {
            result->error(invalid);
            return;
        }
        output->setUniforms(*uniforms);
        result->success();
    } else if (method == "VideoOutputManager.SetTransposeAttributes") {
        VideoOutput *output = Find(call.arguments);
        const EncodableValue *configuration = call.arguments.find("configuration");
        const auto transpose = configuration != nullptr ? parseTranspose(*configuration) : std::nullopt;
        if (output == nullptr || !transpose) {
            result->error(invalid);
            return;
        }
        output->setTranspose(*transpose);
        result->success();
    } else if (method == "VideoOutputManager.Dispose") {
        const std::optional<int64_t> handle = parseHandle(call.arguments);
        if (!handle || m_outputs.erase(*handle) == 0) {
            result->error(invalid);
            return;
        }
        m_services.events->send("VideoOutput " + std::to_string(*handle) + " disposed");
        result->success();
    } else {
        result->notImplemented();
    }
}

bool VideoOutputPlugin::Create(const EncodableValue &arguments) {
    const std::optional<int64_t> handle = parseHandle(arguments);
    const std::optional<OutputSettings> settings = parseSettings(arguments);
    if (!handle || !settings) {
        return false;
    }
    if (const auto existing = m_outputs.find(*handle); existing != m_outputs.end()) {
        // The application asks again when it missed the announcement.
        existing->second->announceAgain();
        return true;
    }
    stelo::media::MpvLibrary &library = stelo::media::MpvLibrary::process();
    const stelo::media::MpvFunctions *mpv = library.functions();
    if (mpv == nullptr) {
        m_services.events->send("VideoOutput " + std::to_string(*handle) +
                                " cannot load libmpv: " + library.error());
        return false;
    }
    auto *client = static_cast<mpv_handle *>(m_playerClient(*handle));
    if (client == nullptr) {
        return false;
    }
    std::unique_ptr<VideoOutput> output = VideoOutput::create(*mpv, *handle, client, *settings, m_services);
    if (!output) {
        return false;
    }
    m_services.events->send("VideoOutput " + std::to_string(*handle) + " created, texture " +
                            std::to_string(output->textureId()));
    m_outputs.emplace(*handle, std::move(output));
    return true;
}

VideoOutput *VideoOutputPlugin::Find(const EncodableValue &arguments) {
    const std::optional<int64_t> handle = parseHandle(arguments);
    auto it = handle ? m_outputs.find(*handle) : m_outputs.end();
    return it != m_outputs.end() ? it->second.get() : nullptr;
}

} // namespace videooutput
