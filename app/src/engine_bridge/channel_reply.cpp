/*
 * Converts an engine method response into a ChannelReply. A success carries its value as a
 * QVariant, an error carries its code, message and details, and NotImplemented carries neither.
 */
#include "engine_bridge/channel_reply.h"

#include "engine_bridge/value_conversion.h"

namespace stelo {

ChannelReply ChannelReply::from(const engine::MethodResponse &response) {
    ChannelReply reply;
    switch (response.kind) {
    case engine::MethodResponse::Kind::Success:
        reply.kind = Kind::Success;
        reply.value = toQVariant(response.value);
        break;
    case engine::MethodResponse::Kind::Error:
        reply.kind = Kind::Error;
        reply.error = {QString::fromStdString(response.errorCode),
                       QString::fromStdString(response.errorMessage), toQVariant(response.errorDetails)};
        break;
    case engine::MethodResponse::Kind::NotImplemented:
        reply.kind = Kind::NotImplemented;
        break;
    }
    // A kind matched by no case returns the default NotImplemented reply with empty fields.
    return reply;
}

} // namespace stelo
