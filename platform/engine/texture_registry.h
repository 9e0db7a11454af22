#pragma once

// The host's side of plugin textures. Plugins add and remove textures and say when a new picture
// is ready from any thread; the host's scene asks for the current picture on its render thread.
// A texture's resources belong to the render thread's GL context, so its release is deferred until
// a render thread next comes by (or the registry goes, when no context is left).

#include "engine/plugin_abi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace stelo::engine {

class TextureRegistry {
public:
    // Told about a texture that wants the render thread: just added, a new picture, or removed.
    // Called on the thread that caused it.
    using FrameListener = std::function<void(int64_t id)>;

    TextureRegistry() = default;
    TextureRegistry(const TextureRegistry &) = delete;
    TextureRegistry &operator=(const TextureRegistry &) = delete;
    // Releases every texture left, without a context.
    ~TextureRegistry();

    void setFrameListener(FrameListener listener);

    // The new id, or -1 (and userData released at once) without callbacks.
    int64_t add(SteloTextureFrameCallback frame, SteloTextureReleaseCallback release, void *userData);
    void markFrameAvailable(int64_t id);
    void remove(int64_t id);

    // Render thread, context current. The current picture; none for an unknown id or no picture.
    std::optional<SteloGlFrame> frame(int64_t id, SteloGlGetProcAddress getProcAddress);
    // Render thread, context current: releases the removed textures.
    void releaseRemoved(SteloGlGetProcAddress getProcAddress);

private:
    struct Entry {
        SteloTextureFrameCallback frame = nullptr;
        SteloTextureReleaseCallback release = nullptr;
        void *userData = nullptr;
        std::mutex drawing; // held while the plugin draws, so a release waits for it
    };

    void notify(int64_t id);

    std::mutex m_mutex;
    int64_t m_nextId = 1;
    std::map<int64_t, std::shared_ptr<Entry>> m_entries;
    std::vector<std::shared_ptr<Entry>> m_removed;
    std::shared_ptr<const FrameListener> m_listener;
};

} // namespace stelo::engine
