#pragma once

// An in-progress mark (a game in one of the repository's "installing", "updating", ... lists)
// must end on every way out of an operation, exceptions included, or the game would show as
// busy until the next start.

#include <functional>
#include <utility>

namespace stelo {

class ScopedMark {
public:
    ScopedMark(const std::function<void()> &add, std::function<void()> remove)
        : m_remove(std::move(remove)) {
        add();
    }
    ~ScopedMark() {
        if (m_remove) {
            m_remove();
        }
    }
    ScopedMark(const ScopedMark &) = delete;
    ScopedMark &operator=(const ScopedMark &) = delete;

private:
    std::function<void()> m_remove;
};

} // namespace stelo
