/*
 * Lets coroutines co_await a plugin method call. ResponseAwaiter starts the engine call in
 * await_suspend and resumes the coroutine from the response callback. Both public calls go through
 * it, and invokeMethod also converts the arguments and the reply to Qt values.
 */
#include "engine_bridge/method_channel.h"

#include "engine_bridge/value_conversion.h"

namespace stelo {
namespace {

// Suspends the coroutine until the response is there; a response given at once (the host has
// shut down) does not suspend it at all.
class ResponseAwaiter {
public:
    ResponseAwaiter(engine::MethodChannel channel, std::string method, engine::EncodableValue arguments)
        : m_channel(std::move(channel))
        , m_method(std::move(method))
        , m_arguments(std::move(arguments)) {}

    bool await_ready() const noexcept { return false; }

    // The callback may run inside invokeMethod itself. Then m_suspended is still false, so the
    // callback sets m_answeredAtOnce instead of resuming a coroutine that is not yet suspended,
    // and returning false lets the coroutine go on at once. Otherwise returning true suspends it,
    // and the later callback resumes it.
    bool await_suspend(std::coroutine_handle<> handle) {
        m_handle = handle;
        // Capturing this holds because the awaiter lives in the suspended coroutine's frame until
        // await_resume has run.
        m_channel.invokeMethod(m_method, m_arguments, [this](const engine::MethodResponse &response) {
            m_response = response;
            if (m_suspended) {
                m_handle.resume();
            } else {
                m_answeredAtOnce = true;
            }
        });
        m_suspended = !m_answeredAtOnce;
        return m_suspended;
    }

    engine::MethodResponse await_resume() { return std::move(m_response); }

private:
    engine::MethodChannel m_channel;
    std::string m_method;
    engine::EncodableValue m_arguments;
    std::coroutine_handle<> m_handle;
    engine::MethodResponse m_response;
    bool m_suspended = false;
    bool m_answeredAtOnce = false;
};

} // namespace

MethodChannel::MethodChannel(const QString &name, std::shared_ptr<engine::BinaryMessenger> messenger)
    : m_channel(std::move(messenger), name.toStdString()) {}

QCoro::Task<ChannelReply> MethodChannel::invokeMethod(QString method, QVariant arguments) const {
    const engine::MethodResponse response =
        co_await ResponseAwaiter(m_channel, method.toStdString(), toEncodable(arguments));
    co_return ChannelReply::from(response);
}

QCoro::Task<engine::MethodResponse>
MethodChannel::invokeMethodWithValues(QString method, engine::EncodableValue arguments) const {
    co_return co_await ResponseAwaiter(m_channel, method.toStdString(), std::move(arguments));
}

} // namespace stelo
