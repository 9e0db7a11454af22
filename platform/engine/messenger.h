#pragma once

// The host's messenger, with two ends: the application's and the plugins'. A message sent on one
// end goes to the handler of that channel on the other end, so the application and a plugin can
// each handle the same channel name (an event channel's events one way, listen and cancel the
// other). Any thread may send; handlers and replies all run on the UI thread through the host's
// task runner, in the order the messages were sent. A message to a channel without a handler is
// answered NoHandler as soon as it comes up, so nobody waits for a reply that cannot come.
// Deliveries are batched: one posted task drains everything queued so far.

#include "engine/binary_messenger.h"
#include "engine/task_runner.h"

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace stelo::engine {

class Messenger final : public std::enable_shared_from_this<Messenger> {
public:
    enum class Side { App = 0, Plugins = 1 };

    static std::shared_ptr<Messenger> create(std::shared_ptr<TaskRunner> runner);
    Messenger(const Messenger &) = delete;
    Messenger &operator=(const Messenger &) = delete;
    ~Messenger();

    // The ends keep the messenger alive.
    std::shared_ptr<BinaryMessenger> app() { return endpoint(Side::App); }
    std::shared_ptr<BinaryMessenger> plugins() { return endpoint(Side::Plugins); }
    std::shared_ptr<BinaryMessenger> endpoint(Side side);

    // The host is going away: handlers are dropped, queued messages and replies are answered
    // ShutDown on this thread, and later sends are answered ShutDown at once.
    void shutDown();
    bool isShutDown() const;

private:
    class Endpoint final : public BinaryMessenger {
    public:
        Endpoint(Messenger &messenger, Side side)
            : m_messenger(messenger)
            , m_side(side) {}
        void send(const std::string &channel, std::vector<uint8_t> message, BinaryReply reply = {}) override;
        void setMessageHandler(const std::string &channel, BinaryMessageHandler handler) override;

    private:
        Messenger &m_messenger;
        Side m_side;
    };

    // A message for the handler on one side, or (with a status) a reply for a sender.
    struct Item {
        Side target = Side::App;
        std::string channel;
        std::vector<uint8_t> bytes;
        BinaryReply reply;
        std::optional<ReplyStatus> replyStatus;
    };
    using HandlerTable = std::unordered_map<std::string, std::shared_ptr<const BinaryMessageHandler>>;

    explicit Messenger(std::shared_ptr<TaskRunner> runner)
        : m_runner(std::move(runner)) {}

    void setHandler(Side side, const std::string &channel, BinaryMessageHandler handler);
    void enqueue(Item item);
    void drain();
    void deliver(Item &item) noexcept;
    Responder responderFor(BinaryReply reply);

    std::shared_ptr<TaskRunner> m_runner;
    std::array<Endpoint, 2> m_endpoints{Endpoint(*this, Side::App), Endpoint(*this, Side::Plugins)};
    mutable std::mutex m_mutex;
    std::deque<Item> m_queue;
    std::array<HandlerTable, 2> m_handlers;
    bool m_shutDown = false;
};

} // namespace stelo::engine
