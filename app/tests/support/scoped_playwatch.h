#pragma once

// Puts a monitor client in place of the process-wide one for one test and puts the earlier one
// back afterwards: a client on a test's messenger must not outlive that messenger as the one the
// next test's managers talk to.

#include "playwatch/playwatch_platform.h"

#include <memory>

namespace stelo::test {

class ScopedPlaywatch {
public:
    explicit ScopedPlaywatch(std::unique_ptr<PlaywatchPlatform> client)
        : m_previous(PlaywatchPlatform::exchangeInstance(std::move(client))) {}
    ~ScopedPlaywatch() { PlaywatchPlatform::exchangeInstance(std::move(m_previous)); }
    ScopedPlaywatch(const ScopedPlaywatch &) = delete;
    ScopedPlaywatch &operator=(const ScopedPlaywatch &) = delete;

private:
    std::unique_ptr<PlaywatchPlatform> m_previous;
};

} // namespace stelo::test
