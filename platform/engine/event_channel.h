#pragma once

// Event streams over a named channel with the standard method codec. The serving side (a plugin)
// gives the channel a stream handler; when the other side sends "listen" the handler gets a sink
// to send events through, from any thread, until "cancel". The receiving side (the application)
// holds an EventStream: a broadcast stream whose listeners share one subscription, made with the
// first listener and ended with the last.

#include "engine/binary_messenger.h"
#include "engine/encodable_value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace stelo::engine {

struct StreamError {
    std::string code;
    std::string message;
    EncodableValue details;
};

// Sends the events of one subscription. Safe to use from any thread and to keep or destroy at any
// time: once the subscription ends (cancel, a new listen, end of stream) or the host is gone, what
// it sends goes nowhere.
class EventSink {
public:
    EventSink(std::shared_ptr<BinaryMessenger> messenger, std::string channel,
              std::shared_ptr<std::atomic<bool>> active);

    void success(const EncodableValue &event = {});
    void error(const std::string &code, const std::string &message = {}, const EncodableValue &details = {});
    void endOfStream();
    bool active() const { return m_active->load(); }

private:
    void send(std::vector<uint8_t> message);

    std::shared_ptr<BinaryMessenger> m_messenger;
    std::string m_channel;
    std::shared_ptr<std::atomic<bool>> m_active;
};

class StreamHandler {
public:
    virtual ~StreamHandler() = default;

    std::optional<StreamError> onListen(const EncodableValue &arguments, std::unique_ptr<EventSink> events) {
        return OnListenInternal(arguments, std::move(events));
    }
    std::optional<StreamError> onCancel(const EncodableValue &arguments) {
        return OnCancelInternal(arguments);
    }

protected:
    virtual std::optional<StreamError> OnListenInternal(const EncodableValue &arguments,
                                                        std::unique_ptr<EventSink> events) = 0;
    virtual std::optional<StreamError> OnCancelInternal(const EncodableValue &arguments) = 0;
};

class EventChannel {
public:
    EventChannel(std::shared_ptr<BinaryMessenger> messenger, std::string name);

    // The handler stays registered with the messenger when this object goes; null removes it.
    void setStreamHandler(std::unique_ptr<StreamHandler> handler) const;

private:
    std::shared_ptr<BinaryMessenger> m_messenger;
    std::string m_name;
};

// The receiving side. Used on the host's UI thread, where its listeners are called.
class EventStream {
public:
    struct Listener {
        std::function<void(const EncodableValue &event)> onEvent;
        std::function<void(const StreamError &error)> onError;
        std::function<void()> onDone;
    };
    using ListenerId = uint64_t;

    // A failure of "listen" itself reaches the listeners as an error with this code when the other
    // side does not implement it; otherwise with the code it sent or the channel's delivery codes.
    static constexpr const char *kListenNotImplementedError = "not-implemented";
    static constexpr const char *kBadEventError = "bad-event";

    EventStream(std::shared_ptr<BinaryMessenger> messenger, std::string channel,
                EncodableValue arguments = {});
    EventStream(const EventStream &) = delete;
    EventStream &operator=(const EventStream &) = delete;
    ~EventStream();

    ListenerId listen(Listener listener);
    void cancel(ListenerId id);
    size_t listenerCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace stelo::engine
