#pragma once

// Method calls over a named channel with the standard method codec. The handler side gets each
// call with a result object to answer once, from any thread; the calling side gets one response
// per call, also when the other side is missing, drops the call or goes away.

#include "engine/binary_messenger.h"
#include "engine/method_codec.h"

#include <functional>
#include <memory>
#include <string>

namespace stelo::engine {

// Error codes of responses that the other side did not send itself.
inline constexpr const char *kNoHandlerError = "no-handler";
inline constexpr const char *kNoReplyError = "no-reply";
inline constexpr const char *kShutDownError = "shut-down";
inline constexpr const char *kBadReplyError = "bad-reply";
inline constexpr const char *kBadCallError = "bad-call";

class MethodResult {
public:
    explicit MethodResult(Responder responder)
        : m_responder(std::move(responder)) {}

    // Only the first answer counts; a result destroyed unanswered tells the caller "no-reply".
    void success(const EncodableValue &value = {});
    void error(const std::string &code, const std::string &message = {}, const EncodableValue &details = {});
    void notImplemented();

private:
    Responder m_responder;
};

class MethodChannel {
public:
    using CallHandler = std::function<void(const MethodCall &call, std::unique_ptr<MethodResult> result)>;
    using ResponseHandler = std::function<void(const MethodResponse &response)>;

    MethodChannel(std::shared_ptr<BinaryMessenger> messenger, std::string name);

    // The handler stays registered with the messenger when this object goes; an empty one removes it.
    void setMethodCallHandler(CallHandler handler) const;
    void invokeMethod(const std::string &method, const EncodableValue &arguments = {},
                      ResponseHandler onResponse = {}) const;

private:
    std::shared_ptr<BinaryMessenger> m_messenger;
    std::string m_name;
};

// The response a method call gets for a raw reply of the messenger.
MethodResponse responseFromReply(const std::string &channel, ReplyStatus status,
                                 const std::vector<uint8_t> &reply);

} // namespace stelo::engine
