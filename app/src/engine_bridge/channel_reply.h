/*
 * Holds a channel call's outcome in Qt values; only the fields that match kind are filled.
 */
#pragma once

// A channel's answer in Qt values.

#include "engine/method_codec.h"

#include <QString>
#include <QVariant>

namespace stelo {

struct ChannelError {
    QString code;
    QString message;
    QVariant details;
};

struct ChannelReply {
    enum class Kind { Success, Error, NotImplemented };

    // The default is NotImplemented, so a default-built reply never counts as a success.
    Kind kind = Kind::NotImplemented;
    QVariant value;
    ChannelError error;

    bool isSuccess() const { return kind == Kind::Success; }

    static ChannelReply from(const engine::MethodResponse &response);
};

} // namespace stelo
