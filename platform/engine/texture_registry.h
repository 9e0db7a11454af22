#pragma once

// The host's side of plugin textures. Plugins add and remove textures and say when a new picture
// is ready from any thread; the host's scene asks for the current picture on its render thread.
// A texture's resources belong to the GL context it was first drawn in: it is drawn and released
// only there, and when that context ends the plugin is told to let go of its drawing, so the next
// context (another window's) can set it up again. Contexts are named by the host (any number that
// is unique among the live contexts, never 0).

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

    // Render thread, context current. The current picture; none for an unknown id, no picture, or
    // a texture drawn in another live context.
    std::optional<SteloGlFrame> frame(int64_t id, SteloGlGetProcAddress getProcAddress, uintptr_t context);
    // Render thread, context current: releases the removed textures of this context (and those
    // never drawn).
    void releaseRemoved(SteloGlGetProcAddress getProcAddress, uintptr_t context);
    // Render thread, the ending context current: its textures let go of their drawing there, and
    // the removed ones of it are released.
    void contextEnding(SteloGlGetProcAddress getProcAddress, uintptr_t context);

private:
    struct Entry {
        SteloTextureFrameCallback frame = nullptr;
        SteloTextureReleaseCallback release = nullptr;
        void *userData = nullptr;
        std::mutex drawing;    // held while the plugin draws, so a release waits for it
        uintptr_t context = 0; // the context it is drawn in; 0 while in none (guarded by drawing)
    };

    void notify(int64_t id);

    std::mutex m_mutex;
    int64_t m_nextId = 1;
    std::map<int64_t, std::shared_ptr<Entry>> m_entries;
    std::vector<std::shared_ptr<Entry>> m_removed;
    std::shared_ptr<const FrameListener> m_listener;
};

} // namespace stelo::engine
