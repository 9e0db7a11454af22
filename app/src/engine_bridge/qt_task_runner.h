#pragma once

// Runs the messenger's deliveries on the UI thread, through Qt's event loop.

#include "engine/task_runner.h"

namespace stelo {

class QtTaskRunner final : public engine::TaskRunner {
public:
    // Posts to the application object, which lives on the UI thread; without one, tasks are dropped.
    void post(std::function<void()> task) override;
};

} // namespace stelo
