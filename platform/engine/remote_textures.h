#pragma once

// A plugin's view of the host's textures, reached through the registrar's C function table. Any
// thread may use it, also after the host is gone (calls then do nothing).

#include "engine/plugin_abi.h"

#include <cstdint>

namespace stelo::engine {

class RemoteTextures {
public:
    // Takes over the handle.
    RemoteTextures(const SteloEngineApi *api, SteloTextures *handle)
        : m_api(api)
        , m_handle(handle) {}
    RemoteTextures(const RemoteTextures &) = delete;
    RemoteTextures &operator=(const RemoteTextures &) = delete;
    ~RemoteTextures() { m_api->texturesRelease(m_handle); }

    int64_t add(SteloTextureFrameCallback frame, SteloTextureReleaseCallback release, void *userData) const {
        return m_api->textureRegister(m_handle, frame, release, userData);
    }
    void markFrameAvailable(int64_t id) const { m_api->textureMarkFrameAvailable(m_handle, id); }
    void remove(int64_t id) const { m_api->textureUnregister(m_handle, id); }

private:
    const SteloEngineApi *m_api;
    SteloTextures *m_handle;
};

} // namespace stelo::engine
