#pragma once

// A host without Qt for the engine's tests: the test's own thread plays the UI thread.

#include "engine/messenger.h"
#include "engine/task_runner.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace stelo::engine::test {

struct TestLoop {
    std::shared_ptr<LoopTaskRunner> runner = std::make_shared<LoopTaskRunner>();
    std::shared_ptr<Messenger> messenger = Messenger::create(runner);
    std::shared_ptr<BinaryMessenger> app = messenger->app();
    std::shared_ptr<BinaryMessenger> plugins = messenger->plugins();
    std::thread::id uiThread = std::this_thread::get_id();

    bool runUntil(const std::function<bool()> &done) {
        return runner->runUntil(done, std::chrono::seconds(10));
    }
};

} // namespace stelo::engine::test
