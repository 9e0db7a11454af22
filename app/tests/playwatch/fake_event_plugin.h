#pragma once

// The monitor plugin's end of "playwatch/event" for tests: keeps the sink of the last listen,
// through which a test sends status messages as the monitor would.

#include "engine/event_channel.h"

#include <memory>

namespace stelo::test {

class FakeEventPlugin : public engine::StreamHandler {
public:
    explicit FakeEventPlugin(std::shared_ptr<std::unique_ptr<engine::EventSink>> sink)
        : m_sink(std::move(sink)) {}

protected:
    std::optional<engine::StreamError> OnListenInternal(const engine::EncodableValue &,
                                                        std::unique_ptr<engine::EventSink> events) override {
        *m_sink = std::move(events);
        return std::nullopt;
    }
    std::optional<engine::StreamError> OnCancelInternal(const engine::EncodableValue &) override {
        m_sink->reset();
        return std::nullopt;
    }

private:
    std::shared_ptr<std::unique_ptr<engine::EventSink>> m_sink;
};

} // namespace stelo::test
