#include "engine/plugin_host.h"

#include <dlfcn.h>

struct SteloMessenger {
    std::shared_ptr<stelo::engine::BinaryMessenger> messenger;
};

struct SteloResponse {
    stelo::engine::Responder responder;
};

namespace stelo::engine {

// What the host keeps behind a registrar handle.
struct HostRegistrar {
    SteloPluginRegistrar handle;
    std::shared_ptr<Messenger> messenger;
    SteloRegistrarDestroyedCallback onDestroyed = nullptr;
    void *onDestroyedUserData = nullptr;
};

namespace {

std::vector<uint8_t> bytesOf(const uint8_t *data, size_t size) {
    return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

HostRegistrar *hostRegistrar(SteloPluginRegistrar *registrar) {
    return static_cast<HostRegistrar *>(registrar->host);
}

SteloMessenger *registrarMessenger(SteloPluginRegistrar *registrar) {
    return new SteloMessenger{hostRegistrar(registrar)->messenger->plugins()};
}

void registrarSetDestroyedCallback(SteloPluginRegistrar *registrar, SteloRegistrarDestroyedCallback callback,
                                   void *userData) {
    hostRegistrar(registrar)->onDestroyed = callback;
    hostRegistrar(registrar)->onDestroyedUserData = userData;
}

void messengerRelease(SteloMessenger *messenger) {
    delete messenger;
}

void messengerSend(SteloMessenger *messenger, const char *channel, const uint8_t *data, size_t size,
                   SteloReplyCallback reply, void *userData) {
    BinaryReply binaryReply;
    if (reply != nullptr) {
        binaryReply = [reply, userData](ReplyStatus status, std::vector<uint8_t> bytes) {
            reply(static_cast<int32_t>(status), bytes.data(), bytes.size(), userData);
        };
    }
    messenger->messenger->send(channel, bytesOf(data, size), std::move(binaryReply));
}

void messengerSetHandler(SteloMessenger *messenger, const char *channel, SteloMessageCallback handler,
                         void *userData, SteloUserDataDestructor destroy) {
    // Owns userData from here on: freed once the messenger lets go of the handler.
    std::shared_ptr<void> owner(userData, [destroy](void *data) {
        if (destroy != nullptr) {
            destroy(data);
        }
    });
    if (handler == nullptr) {
        messenger->messenger->setMessageHandler(channel, nullptr);
        return;
    }
    messenger->messenger->setMessageHandler(
        channel, [handler, owner](std::span<const uint8_t> message, Responder responder) {
            handler(message.data(), message.size(), new SteloResponse{std::move(responder)}, owner.get());
        });
}

void responseSend(SteloResponse *response, const uint8_t *data, size_t size) {
    response->responder.reply(bytesOf(data, size));
    delete response;
}

void responseDrop(SteloResponse *response) {
    delete response;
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
};

} // namespace

PluginHost::PluginHost(std::shared_ptr<Messenger> messenger)
    : m_messenger(std::move(messenger)) {}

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
    SteloPluginRegistrar *handle = &registrar->handle;
    m_registrars.push_back(std::move(registrar));
    registerWithRegistrar(handle);
}

} // namespace stelo::engine
