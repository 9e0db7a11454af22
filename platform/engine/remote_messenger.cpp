#include "engine/remote_messenger.h"

#include "engine/report_error.h"

#include <exception>
#include <memory>

namespace stelo::engine {
namespace {

struct HandlerData {
    const SteloEngineApi *api;
    std::string channel;
    BinaryMessageHandler handler;
};

// The host calls these through the C interface: nothing may unwind into it.

void onReply(int32_t status, const uint8_t *data, size_t size, void *userData) noexcept {
    std::unique_ptr<BinaryReply> reply(static_cast<BinaryReply *>(userData));
    try {
        std::vector<uint8_t> bytes =
            data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
        (*reply)(static_cast<ReplyStatus>(status), std::move(bytes));
    } catch (...) {
        reportCurrentException("reply callback");
    }
}

void onMessage(const uint8_t *data, size_t size, SteloResponse *response, void *userData) noexcept {
    const auto *handlerData = static_cast<const HandlerData *>(userData);
    const SteloEngineApi *api = handlerData->api;
    try {
        Responder responder([api, response](std::optional<std::vector<uint8_t>> reply) {
            if (reply) {
                api->responseSend(response, reply->data(), reply->size());
            } else {
                api->responseDrop(response);
            }
        });
        handlerData->handler(std::span<const uint8_t>(data, size), std::move(responder));
    } catch (...) {
        reportCurrentException("handler of channel ", handlerData->channel);
    }
}

void deleteHandlerData(void *userData) noexcept {
    delete static_cast<HandlerData *>(userData);
}

} // namespace

RemoteMessenger::~RemoteMessenger() {
    m_api->messengerRelease(m_handle);
}

void RemoteMessenger::send(const std::string &channel, std::vector<uint8_t> message, BinaryReply reply) {
    if (!reply) {
        m_api->messengerSend(m_handle, channel.c_str(), message.data(), message.size(), nullptr, nullptr);
        return;
    }
    auto *userData = new BinaryReply(std::move(reply));
    m_api->messengerSend(m_handle, channel.c_str(), message.data(), message.size(), &onReply, userData);
}

void RemoteMessenger::setMessageHandler(const std::string &channel, BinaryMessageHandler handler) {
    if (!handler) {
        m_api->messengerSetHandler(m_handle, channel.c_str(), nullptr, nullptr, nullptr);
        return;
    }
    auto *userData = new HandlerData{m_api, channel, std::move(handler)};
    m_api->messengerSetHandler(m_handle, channel.c_str(), &onMessage, userData, &deleteHandlerData);
}

} // namespace stelo::engine
