#pragma once

// Holds the sink of one event subscription for a plugin: the channel's thread fills and empties it,
// the plugin's own threads send through it. Sending and replacing share one lock, so a sink is
// never used after it was destroyed.

#include "engine/event_channel.h"

#include <memory>
#include <mutex>

namespace stelo::engine {

class EventSinkSlot {
public:
    // Destroys the sink held before.
    void set(std::unique_ptr<EventSink> sink);
    void clear();
    bool empty() const;
    // Sends a success event when the slot holds a sink; nothing otherwise.
    void send(const EncodableValue &event);

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<EventSink> m_sink;
};

} // namespace stelo::engine
