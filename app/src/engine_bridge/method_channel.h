#pragma once

// Calling a plugin's method channel from application code with co_await. The response comes on the
// UI thread; a missing plugin, a dropped call or a host that shuts down all end in an error reply,
// so an awaiting coroutine always resumes.

#include "engine/method_channel.h"
#include "engine_bridge/channel_reply.h"
#include "engine_bridge/host_messenger.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <coroutine>

namespace stelo {

class MethodChannel {
public:
    explicit MethodChannel(const QString &name,
                           std::shared_ptr<engine::BinaryMessenger> messenger = appMessenger());

    QCoro::Task<ChannelReply> invokeMethod(QString method, QVariant arguments = {}) const;
    // The same call with engine values, where a map's order or the integer widths matter.
    QCoro::Task<engine::MethodResponse> invokeMethodWithValues(QString method,
                                                               engine::EncodableValue arguments) const;

private:
    engine::MethodChannel m_channel;
};

} // namespace stelo
