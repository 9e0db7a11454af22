#pragma once

// A messenger that one test owns. A handler the test sets may keep an end of the messenger (a
// plugin's event sink sends through one) while the messenger keeps its handlers, so the two
// would keep each other for ever. The owner shuts the messenger down when it goes, as a host
// does when it ends, which drops the handlers and whatever they keep.

#include "engine/messenger.h"
#include "engine_bridge/qt_task_runner.h"

#include <memory>

namespace stelo::test {

class TestMessenger {
public:
    TestMessenger()
        : m_messenger(fresh()) {}
    ~TestMessenger() { m_messenger->shutDown(); }
    TestMessenger(const TestMessenger &) = delete;
    TestMessenger &operator=(const TestMessenger &) = delete;

    engine::Messenger *operator->() const { return m_messenger.get(); }
    const std::shared_ptr<engine::Messenger> &shared() const { return m_messenger; }

    // The host starts again: the earlier messenger is shut down and a fresh one takes its place.
    void restart() {
        m_messenger->shutDown();
        m_messenger = fresh();
    }

private:
    static std::shared_ptr<engine::Messenger> fresh() {
        return engine::Messenger::create(std::make_shared<QtTaskRunner>());
    }

    std::shared_ptr<engine::Messenger> m_messenger;
};

} // namespace stelo::test
