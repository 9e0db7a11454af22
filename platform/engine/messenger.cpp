/*
 * Routes every message and reply through one locked queue that is drained on the host's task
 * runner. An endpoint's send becomes an Item aimed at the other side, and enqueue posts a drain
 * only when the queue goes from empty to non-empty. Replies travel back as Items too: responderFor
 * wraps a BinaryReply so that answering enqueues an Item carrying a status, and deliver then runs
 * the callback. shutDown sets one flag under the same lock, after which setHandler does nothing
 * and enqueue answers ShutDown.
 */
#include "engine/messenger.h"

#include "engine/report_error.h"

#include <exception>

namespace stelo::engine {
namespace {

Messenger::Side otherSide(Messenger::Side side) {
    return side == Messenger::Side::App ? Messenger::Side::Plugins : Messenger::Side::App;
}

// A throwing reply callback is reported and swallowed, so one bad callback cannot stop the rest of
// a batch.
void callReply(BinaryReply &reply, ReplyStatus status, std::vector<uint8_t> bytes) noexcept {
    try {
        reply(status, std::move(bytes));
    } catch (...) {
        reportCurrentException("reply callback");
    }
}

} // namespace

std::shared_ptr<Messenger> Messenger::create(std::shared_ptr<TaskRunner> runner) {
    // Plain new, because the constructor is private.
    return std::shared_ptr<Messenger>(new Messenger(std::move(runner)));
}

Messenger::~Messenger() {
    shutDown();
}

std::shared_ptr<BinaryMessenger> Messenger::endpoint(Side side) {
    // Aliasing constructor: the result shares ownership of the whole Messenger but points at the
    // Endpoint indexed by the side's value, 0 or 1.
    return std::shared_ptr<BinaryMessenger>(shared_from_this(), &m_endpoints[static_cast<size_t>(side)]);
}

void Messenger::Endpoint::send(const std::string &channel, std::vector<uint8_t> message, BinaryReply reply) {
    m_messenger.enqueue(Item{otherSide(m_side), channel, std::move(message), std::move(reply), std::nullopt});
}

void Messenger::Endpoint::setMessageHandler(const std::string &channel, BinaryMessageHandler handler) {
    m_messenger.setHandler(m_side, channel, std::move(handler));
}

void Messenger::setHandler(Side side, const std::string &channel, BinaryMessageHandler handler) {
    // Destroyed after the lock is released: dropping a handler may run a plugin's clean-up.
    std::shared_ptr<const BinaryMessageHandler> previous;
    std::lock_guard lock(m_mutex);
    // After shutDown, registering or removing a handler is ignored.
    if (m_shutDown) {
        return;
    }
    HandlerTable &table = m_handlers[static_cast<size_t>(side)];
    auto it = table.find(channel);
    if (it != table.end()) {
        previous = std::move(it->second);
        table.erase(it);
    }
    if (handler) {
        table.emplace(channel, std::make_shared<const BinaryMessageHandler>(std::move(handler)));
    }
}

void Messenger::shutDown() {
    std::deque<Item> pending;
    std::array<HandlerTable, 2> handlers;
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        // Both the queue and the handler tables are swapped out under the lock. The ShutDown
        // answers and the handlers' destruction then happen outside it, on this thread.
        pending.swap(m_queue);
        handlers.swap(m_handlers);
    }
    for (auto &item : pending) {
        if (item.reply) {
            item.reply(ReplyStatus::ShutDown, {});
        }
    }
}

bool Messenger::isShutDown() const {
    std::lock_guard lock(m_mutex);
    return m_shutDown;
}

void Messenger::enqueue(Item item) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_shutDown) {
            wake = m_queue.empty();
            m_queue.push_back(std::move(item));
            // The moved-from function's state is unspecified, so it is cleared explicitly. A
            // non-empty reply left afterwards then means only that the item was refused.
            item.reply = nullptr;
        }
    }
    if (item.reply) {
        item.reply(ReplyStatus::ShutDown, {});
        return;
    }
    // Example: three sends before the posted task runs post once, because only the first found the
    // queue empty; the one drain delivers all three.
    if (wake) {
        m_runner->post([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->drain();
            }
        });
    }
}

void Messenger::drain() {
    std::deque<Item> batch;
    {
        std::lock_guard lock(m_mutex);
        // The whole queue is taken at once and delivered outside the lock. Sends made by handlers
        // during the batch start a new queue and a new posted drain.
        batch.swap(m_queue);
    }
    for (auto &item : batch) {
        deliver(item);
    }
}

// Runs on the UI thread's loop: a failing reply callback or handler is reported and dropped so the
// rest of the batch is still delivered.
void Messenger::deliver(Item &item) noexcept {
    if (item.replyStatus) {
        callReply(item.reply, *item.replyStatus, std::move(item.bytes));
        return;
    }
    // The handler is copied out under the lock and called without it, so it stays alive even if
    // replaced or removed during its own call.
    std::shared_ptr<const BinaryMessageHandler> handler;
    {
        std::lock_guard lock(m_mutex);
        const HandlerTable &table = m_handlers[static_cast<size_t>(item.target)];
        if (auto it = table.find(item.channel); it != table.end()) {
            handler = it->second;
        }
    }
    if (!handler) {
        if (item.reply) {
            callReply(item.reply, ReplyStatus::NoHandler, {});
        }
        return;
    }
    // A handler that throws lets go of its responder, which answers NotAnswered.
    try {
        (*handler)(item.bytes, responderFor(std::move(item.reply)));
    } catch (...) {
        reportCurrentException("handler of channel ", item.channel);
    }
}

Responder Messenger::responderFor(BinaryReply reply) {
    // With no reply callback, the responder is empty, and dropping or answering it sends nothing.
    if (!reply) {
        return Responder();
    }
    // The responder holds the messenger alive until it is answered or dropped. Answering from any
    // thread enqueues a reply Item, so the callback still runs on the UI thread in queue order.
    return Responder([self = shared_from_this(),
                      reply = std::move(reply)](std::optional<std::vector<uint8_t>> answer) mutable {
        const ReplyStatus status = answer ? ReplyStatus::Answered : ReplyStatus::NotAnswered;
        self->enqueue(Item{
            Side::App, {}, answer ? std::move(*answer) : std::vector<uint8_t>(), std::move(reply), status});
    });
}

} // namespace stelo::engine
