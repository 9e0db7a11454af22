/*
 * Connects the event stream to the shared slot: a listen stores the new sink in it, a cancel
 * clears it, and neither reports an error.
 */
#include "event_slot.h"

namespace videooutput {

std::optional<stelo::engine::StreamError>
EventSlotHandler::OnListenInternal(const stelo::engine::EncodableValue &,
                                   std::unique_ptr<stelo::engine::EventSink> events) {
    m_slot->set(std::move(events));
    return std::nullopt;
}

std::optional<stelo::engine::StreamError>
EventSlotHandler::OnCancelInternal(const stelo::engine::EncodableValue &) {
    m_slot->clear();
    return std::nullopt;
}

} // namespace videooutput
