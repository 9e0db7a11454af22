#pragma once

// Listening to a plugin's event channel from application code. Every listener of one EventChannel
// shares a single subscription to the plugin: the first listener starts it, the last one to go
// cancels it. Listeners are called on the UI thread; a subscription ends when its handle goes.

#include "engine/event_channel.h"
#include "engine_bridge/channel_reply.h"
#include "engine_bridge/host_messenger.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace stelo {

class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(std::weak_ptr<engine::EventStream> stream, engine::EventStream::ListenerId id)
        : m_stream(std::move(stream))
        , m_id(id) {}
    EventSubscription(EventSubscription &&other) noexcept;
    EventSubscription &operator=(EventSubscription &&other) noexcept;
    EventSubscription(const EventSubscription &) = delete;
    EventSubscription &operator=(const EventSubscription &) = delete;
    ~EventSubscription() { cancel(); }

    void cancel();

private:
    std::weak_ptr<engine::EventStream> m_stream;
    engine::EventStream::ListenerId m_id = 0;
};

class EventChannel {
public:
    explicit EventChannel(const QString &name, const QVariant &arguments = {},
                          std::shared_ptr<engine::BinaryMessenger> messenger = appMessenger());

    [[nodiscard]] EventSubscription listen(std::function<void(const QVariant &event)> onEvent,
                                           std::function<void(const ChannelError &error)> onError = {},
                                           std::function<void()> onDone = {});
    // The same with engine values, where a map's order or the integer widths matter.
    [[nodiscard]] EventSubscription listen(engine::EventStream::Listener listener);

private:
    std::shared_ptr<engine::EventStream> m_stream;
};

} // namespace stelo
