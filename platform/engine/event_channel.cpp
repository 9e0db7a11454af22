/*
 * Builds both ends of an event channel on top of method calls. On the serving side,
 * setStreamHandler registers a method call handler: "listen" hands the plugin a fresh EventSink
 * that shares an atomic flag with ServeState, and "cancel" clears that flag. Events go out as
 * success or error envelopes, and an empty message marks the end of the stream. On the receiving
 * side, EventStream's State sends "listen" and installs a raw handler with the first listener,
 * then removes both when the last listener goes or the stream ends. Callbacks reach State only
 * through weak pointers.
 */
#include "engine/event_channel.h"

#include "engine/method_channel.h"
#include "engine/method_codec.h"

#include <vector>

namespace stelo::engine {
namespace {

// The serving side's state, kept by the message handler registered with the messenger.
struct ServeState {
    std::unique_ptr<StreamHandler> handler;
    std::shared_ptr<std::atomic<bool>> sinkActive;

    // Clearing the shared flag silences every sink of this subscription, including one the plugin
    // still holds; resetting the pointer is what the listen and cancel branches test for an
    // existing subscription.
    void endSubscription() {
        if (sinkActive) {
            sinkActive->store(false);
            sinkActive.reset();
        }
    }
};

// An error from the stream handler becomes an error reply with its code, message and details; no
// error becomes a plain success.
void replyWith(MethodResult &result, const std::optional<StreamError> &error) {
    if (error) {
        result.error(error->code, error->message, error->details);
    } else {
        result.success();
    }
}

} // namespace

EventSink::EventSink(std::shared_ptr<BinaryMessenger> messenger, std::string channel,
                     std::shared_ptr<std::atomic<bool>> active)
    : m_messenger(std::move(messenger))
    , m_channel(std::move(channel))
    , m_active(std::move(active)) {}

void EventSink::success(const EncodableValue &event) {
    send(encodeSuccessEnvelope(event));
}

void EventSink::error(const std::string &code, const std::string &message, const EncodableValue &details) {
    send(encodeErrorEnvelope(code, message, details));
}

// Only the first call sends, because exchange flips the flag. The empty message is what
// EventStream::State::onMessage takes as the end of the stream, and later success and error calls
// are dropped.
void EventSink::endOfStream() {
    if (m_active->exchange(false)) {
        m_messenger->send(m_channel, {});
    }
}

void EventSink::send(std::vector<uint8_t> message) {
    // Sent without a reply callback, so no answer is expected and nothing waits.
    if (m_active->load()) {
        m_messenger->send(m_channel, std::move(message));
    }
}

EventChannel::EventChannel(std::shared_ptr<BinaryMessenger> messenger, std::string name)
    : m_messenger(std::move(messenger))
    , m_name(std::move(name)) {}

void EventChannel::setStreamHandler(std::unique_ptr<StreamHandler> handler) const {
    if (!handler) {
        m_messenger->setMessageHandler(m_name, nullptr);
        return;
    }
    // This state is shared only by the registered callback, so it lives as long as the messenger
    // keeps that handler.
    auto state = std::make_shared<ServeState>();
    state->handler = std::move(handler);
    // Weak: the messenger keeps this handler, and a strong reference back would keep it forever.
    std::weak_ptr<BinaryMessenger> weakMessenger = m_messenger;
    // The local MethodChannel is used only to register the handler under this channel name.
    const MethodChannel calls(m_messenger, m_name);
    calls.setMethodCallHandler(
        [state, weakMessenger, name = m_name](const MethodCall &call, std::unique_ptr<MethodResult> result) {
            if (call.method == "listen") {
                auto messenger = weakMessenger.lock();
                if (!messenger) {
                    result->error(kShutDownError, "the messenger of channel " + name + " is gone");
                    return;
                }
                // A second "listen" without a "cancel" ends the old subscription and calls
                // onCancel with empty arguments. The handler therefore never has two live sinks on
                // one channel.
                if (state->sinkActive) {
                    state->endSubscription();
                    state->handler->onCancel({});
                }
                // Each subscription gets its own flag, so sinks from earlier subscriptions stay
                // silent after this one starts.
                state->sinkActive = std::make_shared<std::atomic<bool>>(true);
                auto sink = std::make_unique<EventSink>(std::move(messenger), name, state->sinkActive);
                const auto error = state->handler->onListen(call.arguments, std::move(sink));
                // A refused "listen" leaves no subscription, so a following "cancel" gets an error
                // reply.
                if (error) {
                    state->endSubscription();
                }
                replyWith(*result, error);
            } else if (call.method == "cancel") {
                // With no subscription state (never listened, refused, or already cancelled),
                // "cancel" is an error reply. Otherwise the flag is cleared before onCancel runs,
                // so the sink is already silent during it.
                if (!state->sinkActive) {
                    result->error("error", "No active stream to cancel");
                    return;
                }
                state->endSubscription();
                replyWith(*result, state->handler->onCancel(call.arguments));
            } else {
                // Any method other than "listen" or "cancel" is answered as not implemented.
                result->notImplemented();
            }
        });
}

// Everything an EventStream owns lives here behind a shared pointer. Messenger callbacks can then
// hold it weakly and find it gone once the stream is destroyed.
struct EventStream::State {
    std::shared_ptr<BinaryMessenger> messenger;
    std::string channel;
    EncodableValue arguments;
    std::map<ListenerId, Listener> listeners;
    ListenerId nextId = 1;
    // Counts subscriptions, so that the answer to an old "listen" is not taken for the current one.
    uint64_t subscription = 0;
    bool subscribed = false;

    void subscribe(const std::shared_ptr<State> &self);
    void unsubscribe();
    void onMessage(std::span<const uint8_t> message);
    void onListenResponse(const MethodResponse &response);
    void forEachListener(const std::function<void(const Listener &)> &call);
};

void EventStream::State::subscribe(const std::shared_ptr<State> &self) {
    subscribed = true;
    // Example: "listen" is sent as subscription 1, the last listener cancels, and a new listener
    // sends "listen" as subscription 2. A late answer to the first "listen" still carries current
    // == 1 and is ignored.
    const uint64_t current = ++subscription;
    std::weak_ptr<State> weak = self;
    // Events arrive as raw messages. The responder is dropped unused, since sinks send without a
    // reply callback.
    messenger->setMessageHandler(channel, [weak](std::span<const uint8_t> message, Responder) {
        if (auto state = weak.lock()) {
            state->onMessage(message);
        }
    });
    MethodChannel(messenger, channel)
        .invokeMethod("listen", arguments, [weak, current](const MethodResponse &r) {
            auto state = weak.lock();
            if (state && state->subscribed && state->subscription == current) {
                state->onListenResponse(r);
            }
        });
}

void EventStream::State::unsubscribe() {
    // The handler is removed before "cancel" is sent, so events delivered after this point find no
    // handler and are dropped.
    subscribed = false;
    messenger->setMessageHandler(channel, nullptr);
    MethodChannel(messenger, channel).invokeMethod("cancel", arguments);
}

void EventStream::State::onListenResponse(const MethodResponse &response) {
    // A successful "listen" needs no action, because the events themselves arrive as separate
    // messages.
    if (response.kind == MethodResponse::Kind::Success) {
        return;
    }
    StreamError error;
    if (response.kind == MethodResponse::Kind::Error) {
        error = {response.errorCode, response.errorMessage, response.errorDetails};
    } else {
        error = {kListenNotImplementedError, "channel " + channel + " does not implement listen", {}};
    }
    forEachListener([&error](const Listener &listener) {
        if (listener.onError) {
            listener.onError(error);
        }
    });
}

void EventStream::State::onMessage(std::span<const uint8_t> message) {
    if (message.empty()) {
        // The serving side ended the stream: the subscription is over without a "cancel".
        subscribed = false;
        messenger->setMessageHandler(channel, nullptr);
        // The listeners are taken out before onDone runs. A listen call made inside onDone then
        // sees no subscription and starts a fresh one, and the new listener is not in this ended
        // set.
        auto ended = std::exchange(listeners, {});
        for (auto &[id, listener] : ended) {
            if (listener.onDone) {
                listener.onDone();
            }
        }
        return;
    }
    // A well-formed success envelope carries one event; an error envelope, or bytes that do not
    // decode, reach the listeners as an error.
    const auto envelope = decodeEnvelope(message);
    if (envelope && envelope->kind == MethodResponse::Kind::Success) {
        forEachListener([&envelope](const Listener &listener) {
            if (listener.onEvent) {
                listener.onEvent(envelope->value);
            }
        });
        return;
    }
    const StreamError error =
        envelope ? StreamError{envelope->errorCode, envelope->errorMessage, envelope->errorDetails}
                 : StreamError{kBadEventError, "an event on channel " + channel + " is not an envelope", {}};
    forEachListener([&error](const Listener &listener) {
        if (listener.onError) {
            listener.onError(error);
        }
    });
}

void EventStream::State::forEachListener(const std::function<void(const Listener &)> &call) {
    // A listener may cancel itself or others while being called.
    std::vector<ListenerId> ids;
    for (const auto &entry : listeners) {
        ids.push_back(entry.first);
    }
    for (ListenerId id : ids) {
        auto it = listeners.find(id);
        if (it != listeners.end()) {
            // The copy keeps the listener's functions alive even if the call erases its own map
            // entry.
            const Listener listener = it->second;
            call(listener);
        }
    }
}

EventStream::EventStream(std::shared_ptr<BinaryMessenger> messenger, std::string channel,
                         EncodableValue arguments)
    : m_state(std::make_shared<State>()) {
    m_state->messenger = std::move(messenger);
    m_state->channel = std::move(channel);
    m_state->arguments = std::move(arguments);
}

EventStream::~EventStream() {
    // Sends "cancel" only if a subscription is still open; a stream that already ended sends
    // nothing.
    if (m_state->subscribed) {
        m_state->unsubscribe();
    }
}

EventStream::ListenerId EventStream::listen(Listener listener) {
    // Ids start at 1 and are never reused within one stream.
    const ListenerId id = m_state->nextId++;
    m_state->listeners.emplace(id, std::move(listener));
    if (!m_state->subscribed) {
        m_state->subscribe(m_state);
    }
    return id;
}

void EventStream::cancel(ListenerId id) {
    // An unknown or already cancelled id erases nothing and changes nothing; only removing the
    // last listener ends the subscription.
    if (m_state->listeners.erase(id) != 0 && m_state->listeners.empty() && m_state->subscribed) {
        m_state->unsubscribe();
    }
}

size_t EventStream::listenerCount() const {
    return m_state->listeners.size();
}

} // namespace stelo::engine
