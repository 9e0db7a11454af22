#pragma once

// A plugin's view of the host's messenger, reached through the registrar's C function table. The
// handle it holds stays valid after the host is gone, so whatever keeps this object (an event sink
// on a plugin thread, say) can still send safely: the messages just go nowhere.

#include "engine/binary_messenger.h"
#include "engine/plugin_abi.h"

namespace stelo::engine {

class RemoteMessenger final : public BinaryMessenger {
public:
    // Takes over the handle.
    RemoteMessenger(const SteloEngineApi *api, SteloMessenger *handle)
        : m_api(api)
        , m_handle(handle) {}
    RemoteMessenger(const RemoteMessenger &) = delete;
    RemoteMessenger &operator=(const RemoteMessenger &) = delete;
    ~RemoteMessenger() override;

    void send(const std::string &channel, std::vector<uint8_t> message, BinaryReply reply = {}) override;
    void setMessageHandler(const std::string &channel, BinaryMessageHandler handler) override;

private:
    const SteloEngineApi *m_api;
    SteloMessenger *m_handle;
};

} // namespace stelo::engine
