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

#define STELO_ENGINE_API_VERSION 1

typedef struct SteloMessenger SteloMessenger;
typedef struct SteloResponse SteloResponse;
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
};

typedef void (*SteloRegisterWithRegistrarFunction)(SteloPluginRegistrar *registrar);

#ifdef __cplusplus
}
#define STELO_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define STELO_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
