#pragma once

// Serves the "com.tessmark/event" subscription: a listen fills the shared slot that the channel
// and render threads report through, a cancel empties it.

#include "engine/event_channel.h"
#include "engine/event_sink_slot.h"

#include <memory>

namespace videooutput {

class EventSlotHandler : public stelo::engine::StreamHandler {
public:
    explicit EventSlotHandler(std::shared_ptr<stelo::engine::EventSinkSlot> slot)
        : m_slot(std::move(slot)) {}

protected:
    std::optional<stelo::engine::StreamError>
    OnListenInternal(const stelo::engine::EncodableValue &arguments,
                     std::unique_ptr<stelo::engine::EventSink> events) override;
    std::optional<stelo::engine::StreamError>
    OnCancelInternal(const stelo::engine::EncodableValue &arguments) override;

private:
    std::shared_ptr<stelo::engine::EventSinkSlot> m_slot;
};

} // namespace videooutput
