#include "engine/method_channel.h"

namespace stelo::engine {

void MethodResult::success(const EncodableValue &value) {
    m_responder.reply(encodeSuccessEnvelope(value));
}

void MethodResult::error(const std::string &code, const std::string &message, const EncodableValue &details) {
    m_responder.reply(encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented() {
    m_responder.reply({});
}

MethodChannel::MethodChannel(std::shared_ptr<BinaryMessenger> messenger, std::string name)
    : m_messenger(std::move(messenger))
    , m_name(std::move(name)) {}

void MethodChannel::setMethodCallHandler(CallHandler handler) const {
    if (!handler) {
        m_messenger->setMessageHandler(m_name, nullptr);
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](std::span<const uint8_t> message, Responder responder) {
            auto call = decodeMethodCall(message);
            auto result = std::make_unique<MethodResult>(std::move(responder));
            if (!call) {
                result->error(kBadCallError, "the message is not a method call");
                return;
            }
            handler(*call, std::move(result));
        });
}

void MethodChannel::invokeMethod(const std::string &method, const EncodableValue &arguments,
                                 ResponseHandler onResponse) const {
    BinaryReply reply;
    if (onResponse) {
        reply = [channel = m_name, onResponse = std::move(onResponse)](ReplyStatus status,
                                                                       std::vector<uint8_t> bytes) {
            onResponse(responseFromReply(channel, status, bytes));
        };
    }
    m_messenger->send(m_name, encodeMethodCall({method, arguments}), std::move(reply));
}

MethodResponse responseFromReply(const std::string &channel, ReplyStatus status,
                                 const std::vector<uint8_t> &reply) {
    switch (status) {
    case ReplyStatus::NoHandler:
        return MethodResponse::error(kNoHandlerError, "no handler for channel " + channel);
    case ReplyStatus::NotAnswered:
        return MethodResponse::error(kNoReplyError, "the handler of channel " + channel + " did not reply");
    case ReplyStatus::ShutDown:
        return MethodResponse::error(kShutDownError,
                                     "the host shut down before channel " + channel + " replied");
    case ReplyStatus::Answered:
        break;
    }
    if (reply.empty()) {
        return MethodResponse::notImplemented();
    }
    if (auto response = decodeEnvelope(reply)) {
        return std::move(*response);
    }
    return MethodResponse::error(kBadReplyError, "the reply on channel " + channel + " is not an envelope");
}

} // namespace stelo::engine
