#include "utils/async/owner_guard.h"

namespace stelo {

OwnerGuard::OwnerGuard(const QObject *owner)
    : m_object(owner)
    , m_watchesObject(true) {}

OwnerGuard::OwnerGuard(const LifeToken &token)
    : m_token(token.m_life) {}

bool OwnerGuard::alive() const {
    return m_watchesObject ? !m_object.isNull() : !m_token.expired();
}

void OwnerGuard::ensureAlive() const {
    if (!alive()) {
        throw OwnerGone{};
    }
}

} // namespace stelo
