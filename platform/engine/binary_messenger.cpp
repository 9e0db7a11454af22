#include "engine/binary_messenger.h"

#include "engine/report_error.h"

#include <utility>

namespace stelo::engine {

Responder::Responder(Responder &&other) noexcept
    : m_target(std::exchange(other.m_target, nullptr)) {}

Responder &Responder::operator=(Responder &&other) noexcept {
    if (this != &other) {
        finish(std::nullopt);
        m_target = std::exchange(other.m_target, nullptr);
    }
    return *this;
}

// A responder often goes inside a C entry point or while unwinding, where nothing may escape.
Responder::~Responder() {
    try {
        finish(std::nullopt);
    } catch (...) {
        reportCurrentException("dropping a response");
    }
}

void Responder::reply(std::vector<uint8_t> message) {
    finish(std::move(message));
}

void Responder::finish(std::optional<std::vector<uint8_t>> reply) {
    if (Target target = std::exchange(m_target, nullptr)) {
        target(std::move(reply));
    }
}

} // namespace stelo::engine
