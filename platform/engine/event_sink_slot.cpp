/*
 * The slot's one mutex guards every method, so a send from a plugin thread finishes before set or
 * clear can destroy the sink it is using; sending through an empty slot does nothing.
 */
#include "engine/event_sink_slot.h"

namespace stelo::engine {

void EventSinkSlot::set(std::unique_ptr<EventSink> sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void EventSinkSlot::clear() {
    std::lock_guard lock(m_mutex);
    m_sink.reset();
}

bool EventSinkSlot::empty() const {
    std::lock_guard lock(m_mutex);
    return !m_sink;
}

void EventSinkSlot::send(const EncodableValue &event) {
    std::lock_guard lock(m_mutex);
    if (m_sink) {
        m_sink->success(event);
    }
}

} // namespace stelo::engine
