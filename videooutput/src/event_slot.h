#pragma once

// The sink of the "com.tessmark/event" subscription, shared by the channel thread that fills it
// and the render thread that reports through it; sending and replacing share one lock.

#include "engine/event_channel.h"

#include <memory>
#include <mutex>
#include <string>

namespace videooutput {

class EventSlot {
public:
    void set(std::unique_ptr<stelo::engine::EventSink> sink);
    // A text event when someone listens; nothing otherwise.
    void send(const std::string &text);

private:
    std::mutex m_mutex;
    std::unique_ptr<stelo::engine::EventSink> m_sink;
};

// Serves the channel: a listen fills the slot, a cancel empties it.
class EventSlotHandler : public stelo::engine::StreamHandler {
public:
    explicit EventSlotHandler(std::shared_ptr<EventSlot> slot)
        : m_slot(std::move(slot)) {}

protected:
    std::optional<stelo::engine::StreamError>
    OnListenInternal(const stelo::engine::EncodableValue &arguments,
                     std::unique_ptr<stelo::engine::EventSink> events) override;
    std::optional<stelo::engine::StreamError>
    OnCancelInternal(const stelo::engine::EncodableValue &arguments) override;

private:
    std::shared_ptr<EventSlot> m_slot;
};

} // namespace videooutput
