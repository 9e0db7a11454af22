#pragma once

// The one place that holds the sink of the "playwatch/event" subscription. The stream handler
// fills and empties it on the channel's thread; the monitor thread sends through it. Sending and
// replacing happen under the same lock, so a sink is never used after it was destroyed.

#include "engine/event_channel.h"

#include <memory>
#include <mutex>

namespace playwatch {

class EventSinkSlot {
public:
    // Destroys the sink held before.
    void set(std::unique_ptr<stelo::engine::EventSink> sink);
    void clear();
    bool empty() const;
    // Sends a success event when the slot holds a sink; nothing otherwise.
    void send(const stelo::engine::EncodableValue &event);

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<stelo::engine::EventSink> m_sink;
};

} // namespace playwatch
