#pragma once

/* The plugin boundary: plain C, so a plugin library and the host agree on nothing but this file.
 * A plugin exports one function, <Name>PluginCApiRegisterWithRegistrar, which the host calls once
 * after loading the library. The registrar it receives carries the host's function table; every
 * other handle (messenger, response) is opaque and used only through that table. Plugins therefore
 * need no symbol from the host and can keep everything but their exports private. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define STELO_ENGINE_API_VERSION 2

typedef struct SteloMessenger SteloMessenger;
typedef struct SteloResponse SteloResponse;
typedef struct SteloTextures SteloTextures;
typedef struct SteloEngineApi SteloEngineApi;

typedef struct SteloPluginRegistrar {
    const SteloEngineApi *api;
    void *host; /* the host's own data; plugins leave it alone */
} SteloPluginRegistrar;

/* Reply statuses, as engine::ReplyStatus. */
enum {
    STELO_REPLY_ANSWERED = 0,
    STELO_REPLY_NO_HANDLER = 1,
    STELO_REPLY_NOT_ANSWERED = 2,
    STELO_REPLY_SHUT_DOWN = 3,
};

/* Called exactly once for every send that passed one. */
typedef void (*SteloReplyCallback)(int32_t status, const uint8_t *data, size_t size, void *userData);
/* The response must be given back exactly once, through responseSend or responseDrop, from any
 * thread. */
typedef void (*SteloMessageCallback)(const uint8_t *data, size_t size, SteloResponse *response,
                                     void *userData);
typedef void (*SteloUserDataDestructor)(void *userData);
typedef void (*SteloRegistrarDestroyedCallback)(SteloPluginRegistrar *registrar, void *userData);

/* Textures: a plugin draws with OpenGL into a texture of its own, which the host shows in its scene.
 * The host calls the callbacks on a render thread with its OpenGL context current; getProcAddress
 * resolves that context's functions. */
typedef void *(*SteloGlGetProcAddress)(const char *name);
typedef struct SteloGlFrame {
    uint32_t texture; /* GL_TEXTURE_2D name, first row at the top of the picture */
    uint32_t width;
    uint32_t height;
    uint64_t serial; /* changes whenever the picture does */
} SteloGlFrame;
/* Returns 1 with frame filled when there is a picture, else 0. The host calls it once soon after
 * registration, whether shown or not, so the plugin can set up its drawing. A texture is drawn in
 * one context at a time: when that context is about to end, the host calls it with a null frame
 * (that context current), the plugin lets go of what it made there, and the next call may come in
 * another context. */
typedef int (*SteloTextureFrameCallback)(void *userData, SteloGlGetProcAddress getProcAddress,
                                         SteloGlFrame *frame);
/* Frees userData after textureUnregister or when the host goes: with the context current, or with a
 * null getProcAddress when no context can be made current any more. */
typedef void (*SteloTextureReleaseCallback)(void *userData, SteloGlGetProcAddress getProcAddress);

struct SteloEngineApi {
    uint32_t version;
    /* A new messenger handle, to be released with messengerRelease. It stays valid after the host
     * is gone; sends then go nowhere. */
    SteloMessenger *(*registrarMessenger)(SteloPluginRegistrar *registrar);
    /* Called when the host destroys the registrar, which is when the plugin's objects go. */
    void (*registrarSetDestroyedCallback)(SteloPluginRegistrar *registrar,
                                          SteloRegistrarDestroyedCallback callback, void *userData);
    void (*messengerRelease)(SteloMessenger *messenger);
    /* Thread-safe; reply may be null. */
    void (*messengerSend)(SteloMessenger *messenger, const char *channel, const uint8_t *data, size_t size,
                          SteloReplyCallback reply, void *userData);
    /* A null handler removes the channel's handler. destroy (may be null) frees userData when the
     * handler is replaced, removed or the host goes. */
    void (*messengerSetHandler)(SteloMessenger *messenger, const char *channel, SteloMessageCallback handler,
                                void *userData, SteloUserDataDestructor destroy);
    void (*responseSend)(SteloResponse *response, const uint8_t *data, size_t size);
    void (*responseDrop)(SteloResponse *response);

    /* A new handle on the host's textures, to be released with texturesRelease. Like a messenger it
     * stays valid after the host is gone, and any thread may use it. */
    SteloTextures *(*registrarTextures)(SteloPluginRegistrar *registrar);
    void (*texturesRelease)(SteloTextures *textures);
    /* The new texture's id (above 0), or -1 when it cannot be registered (release is then called at
     * once with a null getProcAddress). */
    int64_t (*textureRegister)(SteloTextures *textures, SteloTextureFrameCallback frame,
                               SteloTextureReleaseCallback release, void *userData);
    void (*textureMarkFrameAvailable)(SteloTextures *textures, int64_t id);
    /* No frame call starts after this returns; release follows on a render thread. */
    void (*textureUnregister)(SteloTextures *textures, int64_t id);

    /* Players: a player is known on channels by an integer handle. This gives a new libmpv client
     * (mpv_handle *) of the live player with that handle, which the caller ends with mpv_destroy;
     * null for a handle that no live player has. Only on the thread that delivers messages. */
    void *(*registrarPlayerClient)(SteloPluginRegistrar *registrar, int64_t handle);
};

typedef void (*SteloRegisterWithRegistrarFunction)(SteloPluginRegistrar *registrar);

#ifdef __cplusplus
}
#define STELO_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define STELO_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
