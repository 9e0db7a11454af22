#include "engine/plugin_host.h"

#include "engine/report_error.h"

#include <dlfcn.h>

#include <memory>

struct SteloMessenger {
    std::shared_ptr<stelo::engine::BinaryMessenger> messenger;
};

struct SteloResponse {
    stelo::engine::Responder responder;
};

struct SteloTextures {
    std::shared_ptr<stelo::engine::TextureRegistry> registry;
};

namespace stelo::engine {

// What the host keeps behind a registrar handle.
struct HostRegistrar {
    SteloPluginRegistrar handle;
    std::shared_ptr<Messenger> messenger;
    const HostServices *services = nullptr;
    SteloRegistrarDestroyedCallback onDestroyed = nullptr;
    void *onDestroyedUserData = nullptr;
};

namespace {

std::vector<uint8_t> bytesOf(const uint8_t *data, size_t size) {
    return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

// The functions below are called from a plugin's C code: nothing may unwind into it, so each one
// checks its handles and reports any failure instead of throwing.

HostRegistrar *hostRegistrar(SteloPluginRegistrar *registrar) {
    return registrar != nullptr ? static_cast<HostRegistrar *>(registrar->host) : nullptr;
}

SteloMessenger *registrarMessenger(SteloPluginRegistrar *registrar) noexcept {
    try {
        if (HostRegistrar *host = hostRegistrar(registrar)) {
            return new SteloMessenger{host->messenger->plugins()};
        }
        reportError("registrarMessenger: no registrar");
    } catch (...) {
        reportCurrentException("registrarMessenger");
    }
    return nullptr;
}

void registrarSetDestroyedCallback(SteloPluginRegistrar *registrar, SteloRegistrarDestroyedCallback callback,
                                   void *userData) noexcept {
    if (HostRegistrar *host = hostRegistrar(registrar)) {
        host->onDestroyed = callback;
        host->onDestroyedUserData = userData;
    }
}

void messengerRelease(SteloMessenger *messenger) noexcept {
    delete messenger;
}

// A send that cannot be made still owes its reply, which then says nobody handled it.
void messengerSend(SteloMessenger *messenger, const char *channel, const uint8_t *data, size_t size,
                   SteloReplyCallback reply, void *userData) noexcept {
    try {
        if (messenger == nullptr || channel == nullptr) {
            reportError("messengerSend: no messenger or channel");
            if (reply != nullptr) {
                reply(static_cast<int32_t>(ReplyStatus::NoHandler), nullptr, 0, userData);
            }
            return;
        }
        BinaryReply binaryReply;
        if (reply != nullptr) {
            binaryReply = [reply, userData](ReplyStatus status, std::vector<uint8_t> bytes) {
                reply(static_cast<int32_t>(status), bytes.data(), bytes.size(), userData);
            };
        }
        messenger->messenger->send(channel, bytesOf(data, size), std::move(binaryReply));
    } catch (...) {
        reportCurrentException("messengerSend on channel ", channel != nullptr ? channel : "");
    }
}

// userData is owned from the call on, so a refused call frees it at once.
void messengerSetHandler(SteloMessenger *messenger, const char *channel, SteloMessageCallback handler,
                         void *userData, SteloUserDataDestructor destroy) noexcept {
    const auto release = [destroy](void *data) {
        if (destroy != nullptr) {
            destroy(data);
        }
    };
    try {
        if (messenger == nullptr || channel == nullptr) {
            reportError("messengerSetHandler: no messenger or channel");
            release(userData);
            return;
        }
        std::shared_ptr<void> owner(userData, release);
        if (handler == nullptr) {
            messenger->messenger->setMessageHandler(channel, nullptr);
            return;
        }
        messenger->messenger->setMessageHandler(
            channel, [handler, owner](std::span<const uint8_t> message, Responder responder) {
                handler(message.data(), message.size(), new SteloResponse{std::move(responder)}, owner.get());
            });
    } catch (...) {
        reportCurrentException("messengerSetHandler on channel ", channel != nullptr ? channel : "");
    }
}

void responseSend(SteloResponse *response, const uint8_t *data, size_t size) noexcept {
    const std::unique_ptr<SteloResponse> owned(response);
    if (!owned) {
        return;
    }
    try {
        owned->responder.reply(bytesOf(data, size));
    } catch (...) {
        reportCurrentException("responseSend");
    }
}

void responseDrop(SteloResponse *response) noexcept {
    delete response;
}

SteloTextures *registrarTextures(SteloPluginRegistrar *registrar) noexcept {
    try {
        if (HostRegistrar *host = hostRegistrar(registrar)) {
            return new SteloTextures{host->services->textures};
        }
        reportError("registrarTextures: no registrar");
    } catch (...) {
        reportCurrentException("registrarTextures");
    }
    return nullptr;
}

void texturesRelease(SteloTextures *textures) noexcept {
    delete textures;
}

int64_t textureRegister(SteloTextures *textures, SteloTextureFrameCallback frame,
                        SteloTextureReleaseCallback release, void *userData) noexcept {
    try {
        if (textures != nullptr) {
            return textures->registry->add(frame, release, userData);
        }
        reportError("textureRegister: no textures");
    } catch (...) {
        reportCurrentException("textureRegister");
    }
    if (release != nullptr) {
        release(userData, nullptr);
    }
    return -1;
}

void textureMarkFrameAvailable(SteloTextures *textures, int64_t id) noexcept {
    try {
        if (textures != nullptr) {
            textures->registry->markFrameAvailable(id);
        }
    } catch (...) {
        reportCurrentException("textureMarkFrameAvailable");
    }
}

void textureUnregister(SteloTextures *textures, int64_t id) noexcept {
    try {
        if (textures != nullptr) {
            textures->registry->remove(id);
        }
    } catch (...) {
        reportCurrentException("textureUnregister");
    }
}

void *registrarPlayerClient(SteloPluginRegistrar *registrar, int64_t handle) noexcept {
    try {
        HostRegistrar *host = hostRegistrar(registrar);
        if (host != nullptr && host->services->playerClient) {
            return host->services->playerClient(handle);
        }
    } catch (...) {
        reportCurrentException("registrarPlayerClient");
    }
    return nullptr;
}

const SteloEngineApi kEngineApi = {
    STELO_ENGINE_API_VERSION,
    &registrarMessenger,
    &registrarSetDestroyedCallback,
    &messengerRelease,
    &messengerSend,
    &messengerSetHandler,
    &responseSend,
    &responseDrop,
    &registrarTextures,
    &texturesRelease,
    &textureRegister,
    &textureMarkFrameAvailable,
    &textureUnregister,
    &registrarPlayerClient,
};

} // namespace

PluginHost::PluginHost(std::shared_ptr<Messenger> messenger, HostServices services)
    : m_messenger(std::move(messenger))
    , m_services(std::move(services)) {}

PluginHost::~PluginHost() {
    while (!m_registrars.empty()) {
        std::unique_ptr<HostRegistrar> registrar = std::move(m_registrars.back());
        m_registrars.pop_back();
        if (registrar->onDestroyed != nullptr) {
            registrar->onDestroyed(&registrar->handle, registrar->onDestroyedUserData);
        }
    }
    m_messenger->shutDown();
}

PluginLoad PluginHost::loadPlugin(const std::filesystem::path &library, const std::string &registrarExport) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(library, error)) {
        return {PluginLoadResult::LibraryMissing, library.string()};
    }
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *message = dlerror();
        return {PluginLoadResult::LibraryFailed, message != nullptr ? message : library.string()};
    }
    void *symbol = dlsym(handle, registrarExport.c_str());
    if (symbol == nullptr) {
        return {PluginLoadResult::RegistrarMissing, registrarExport};
    }
    registerPlugin(reinterpret_cast<SteloRegisterWithRegistrarFunction>(symbol));
    return {PluginLoadResult::Loaded, library.string()};
}

void PluginHost::registerPlugin(SteloRegisterWithRegistrarFunction registerWithRegistrar) {
    auto registrar = std::make_unique<HostRegistrar>();
    registrar->handle = {&kEngineApi, registrar.get()};
    registrar->messenger = m_messenger;
    registrar->services = &m_services;
    SteloPluginRegistrar *handle = &registrar->handle;
    m_registrars.push_back(std::move(registrar));
    registerWithRegistrar(handle);
}

} // namespace stelo::engine
