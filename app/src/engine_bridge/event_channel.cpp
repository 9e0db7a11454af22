/*
 * Each EventChannel owns one engine EventStream and hands out move-only EventSubscription handles,
 * each holding a weak pointer to that stream and a listener id. The Qt-typed listen wraps its
 * callbacks to convert values with toQVariant, then goes through the engine-typed listen.
 */
#include "engine_bridge/event_channel.h"

#include "engine_bridge/value_conversion.h"

#include <utility>

namespace stelo {

EventSubscription::EventSubscription(EventSubscription &&other) noexcept
    : m_stream(std::move(other.m_stream))
    , m_id(std::exchange(other.m_id, 0)) {}

EventSubscription &EventSubscription::operator=(EventSubscription &&other) noexcept {
    if (this != &other) {
        // Drops the listener this handle already held before taking over the other's, so that
        // listener does not stay subscribed.
        cancel();
        m_stream = std::move(other.m_stream);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void EventSubscription::cancel() {
    // lock fails once no owner holds the stream, and then there is nothing left to cancel.
    if (auto stream = m_stream.lock()) {
        stream->cancel(m_id);
    }
    // Resetting makes a second cancel, such as the destructor's after an explicit call, do
    // nothing.
    m_stream.reset();
}

EventChannel::EventChannel(const QString &name, const QVariant &arguments,
                           std::shared_ptr<engine::BinaryMessenger> messenger)
    : m_stream(std::make_shared<engine::EventStream>(std::move(messenger), name.toStdString(),
                                                     toEncodable(arguments))) {}

EventSubscription EventChannel::listen(std::function<void(const QVariant &event)> onEvent,
                                       std::function<void(const ChannelError &error)> onError,
                                       std::function<void()> onDone) {
    engine::EventStream::Listener listener;
    if (onEvent) {
        listener.onEvent = [onEvent = std::move(onEvent)](const engine::EncodableValue &event) {
            onEvent(toQVariant(event));
        };
    }
    if (onError) {
        listener.onError = [onError = std::move(onError)](const engine::StreamError &error) {
            onError({QString::fromStdString(error.code), QString::fromStdString(error.message),
                     toQVariant(error.details)});
        };
    }
    listener.onDone = std::move(onDone);
    return listen(std::move(listener));
}

EventSubscription EventChannel::listen(engine::EventStream::Listener listener) {
    return EventSubscription(m_stream, m_stream->listen(std::move(listener)));
}

} // namespace stelo
