#pragma once

// The standard method codec, written with the standard message codec: a call is the method name
// (a string value) followed by the argument value; a reply is an envelope, byte 0 then the result
// value for success, byte 1 then code (string), message (string or null) and details for an error.

#include "engine/encodable_value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace stelo::engine {

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

// What the caller of a method gets back. Not implemented travels as an empty reply.
struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    EncodableValue value;
    std::string errorCode;
    std::string errorMessage;
    EncodableValue errorDetails;

    static MethodResponse success(EncodableValue value);
    static MethodResponse error(std::string code, std::string message = {}, EncodableValue details = {});
    static MethodResponse notImplemented() { return {}; }
};

std::vector<uint8_t> encodeMethodCall(const MethodCall &call);
std::optional<MethodCall> decodeMethodCall(std::span<const uint8_t> message);

std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue &value);
// An empty message goes out as null, as callers on the other side expect.
std::vector<uint8_t> encodeErrorEnvelope(const std::string &code, const std::string &message,
                                         const EncodableValue &details);

// A success or error envelope; nothing when the bytes are not one.
std::optional<MethodResponse> decodeEnvelope(std::span<const uint8_t> envelope);

} // namespace stelo::engine
