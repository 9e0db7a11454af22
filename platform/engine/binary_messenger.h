#pragma once

// The messenger seen by channels: raw messages on named channels. The host's messenger and the one
// a plugin reaches through the registrar's C interface both look like this, so channels work the
// same on either side.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace stelo::engine {

enum class ReplyStatus {
    Answered,    // the handler replied (an empty reply is a reply)
    NoHandler,   // nobody handles the channel
    NotAnswered, // the handler let go of the message without replying
    ShutDown,    // the host stopped before the reply could be delivered
};

// Called exactly once per message sent with a reply: on the host's UI thread, or, once the host has
// shut down, on the thread that shut it down or sent after it.
using BinaryReply = std::function<void(ReplyStatus status, std::vector<uint8_t> reply)>;

// The one answer to one message. It may be moved to and answered from any thread; a responder
// that is destroyed unanswered reports NotAnswered, so a caller never waits forever.
class Responder {
public:
    // Receives the reply, or nothing when the responder was dropped.
    using Target = std::function<void(std::optional<std::vector<uint8_t>> reply)>;

    Responder() = default;
    explicit Responder(Target target)
        : m_target(std::move(target)) {}
    Responder(Responder &&other) noexcept;
    Responder &operator=(Responder &&other) noexcept;
    Responder(const Responder &) = delete;
    Responder &operator=(const Responder &) = delete;
    ~Responder();

    // Only the first call counts.
    void reply(std::vector<uint8_t> message);

private:
    void finish(std::optional<std::vector<uint8_t>> reply);

    Target m_target;
};

using BinaryMessageHandler = std::function<void(std::span<const uint8_t> message, Responder responder)>;

class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // Callable from any thread; never waits for the handler.
    virtual void send(const std::string &channel, std::vector<uint8_t> message, BinaryReply reply = {}) = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const std::string &channel, BinaryMessageHandler handler) = 0;
};

} // namespace stelo::engine
