#include "event_slot.h"

namespace videooutput {

void EventSlot::set(std::unique_ptr<stelo::engine::EventSink> sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void EventSlot::send(const std::string &text) {
    std::lock_guard lock(m_mutex);
    if (m_sink) {
        m_sink->success(text);
    }
}

std::optional<stelo::engine::StreamError>
EventSlotHandler::OnListenInternal(const stelo::engine::EncodableValue &,
                                   std::unique_ptr<stelo::engine::EventSink> events) {
    m_slot->set(std::move(events));
    return std::nullopt;
}

std::optional<stelo::engine::StreamError>
EventSlotHandler::OnCancelInternal(const stelo::engine::EncodableValue &) {
    m_slot->set(nullptr);
    return std::nullopt;
}

} // namespace videooutput
