#include "engine/method_codec.h"

#include "engine/standard_codec.h"

namespace stelo::engine {
namespace {

constexpr uint8_t kSuccessEnvelope = 0;
constexpr uint8_t kErrorEnvelope = 1;

} // namespace

MethodResponse MethodResponse::success(EncodableValue value) {
    MethodResponse response;
    response.kind = Kind::Success;
    response.value = std::move(value);
    return response;
}

MethodResponse MethodResponse::error(std::string code, std::string message, EncodableValue details) {
    MethodResponse response;
    response.kind = Kind::Error;
    response.errorCode = std::move(code);
    response.errorMessage = std::move(message);
    response.errorDetails = std::move(details);
    return response;
}

std::vector<uint8_t> encodeMethodCall(const MethodCall &call) {
    std::vector<uint8_t> out;
    CodecWriter writer(out);
    writer.writeValue(call.method);
    writer.writeValue(call.arguments);
    return out;
}

std::optional<MethodCall> decodeMethodCall(std::span<const uint8_t> message) {
    CodecReader reader(message);
    EncodableValue method;
    MethodCall call;
    if (!reader.readValue(method) || method.getIf<std::string>() == nullptr ||
        !reader.readValue(call.arguments) || !reader.atEnd()) {
        return std::nullopt;
    }
    call.method = std::move(std::get<std::string>(method));
    return call;
}

std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue &value) {
    std::vector<uint8_t> out;
    CodecWriter writer(out);
    writer.writeByte(kSuccessEnvelope);
    writer.writeValue(value);
    return out;
}

std::vector<uint8_t> encodeErrorEnvelope(const std::string &code, const std::string &message,
                                         const EncodableValue &details) {
    std::vector<uint8_t> out;
    CodecWriter writer(out);
    writer.writeByte(kErrorEnvelope);
    writer.writeValue(code);
    writer.writeValue(message.empty() ? EncodableValue() : EncodableValue(message));
    writer.writeValue(details);
    return out;
}

std::optional<MethodResponse> decodeEnvelope(std::span<const uint8_t> envelope) {
    CodecReader reader(envelope);
    uint8_t kind = 0;
    if (!reader.readByte(kind)) {
        return std::nullopt;
    }
    if (kind == kSuccessEnvelope) {
        EncodableValue value;
        if (!reader.readValue(value) || !reader.atEnd()) {
            return std::nullopt;
        }
        return MethodResponse::success(std::move(value));
    }
    if (kind != kErrorEnvelope) {
        return std::nullopt;
    }
    EncodableValue code;
    EncodableValue message;
    EncodableValue details;
    if (!reader.readValue(code) || !reader.readValue(message) || !reader.readValue(details) ||
        !reader.atEnd()) {
        return std::nullopt;
    }
    const auto *codeText = code.getIf<std::string>();
    const auto *messageText = message.getIf<std::string>();
    if (codeText == nullptr || (messageText == nullptr && !message.isNull())) {
        return std::nullopt;
    }
    return MethodResponse::error(*codeText, messageText != nullptr ? *messageText : std::string(),
                                 std::move(details));
}

} // namespace stelo::engine
