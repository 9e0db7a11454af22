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

void onReply(int32_t status, const uint8_t *data, size_t size, void *userData) {
    std::unique_ptr<BinaryReply> reply(static_cast<BinaryReply *>(userData));
    std::vector<uint8_t> bytes =
        data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    (*reply)(static_cast<ReplyStatus>(status), std::move(bytes));
}

void onMessage(const uint8_t *data, size_t size, SteloResponse *response, void *userData) {
    const auto *handlerData = static_cast<const HandlerData *>(userData);
    const SteloEngineApi *api = handlerData->api;
    Responder responder([api, response](std::optional<std::vector<uint8_t>> reply) {
        if (reply) {
            api->responseSend(response, reply->data(), reply->size());
        } else {
            api->responseDrop(response);
        }
    });
    // Nothing may unwind into the host through the C boundary.
    try {
        handlerData->handler(std::span<const uint8_t>(data, size), std::move(responder));
    } catch (const std::exception &error) {
        reportError("handler of channel " + handlerData->channel + " failed: " + error.what());
    }
}

void deleteHandlerData(void *userData) {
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
