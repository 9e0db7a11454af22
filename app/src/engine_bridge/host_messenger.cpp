#include "engine_bridge/host_messenger.h"

#include "engine_bridge/qt_task_runner.h"

namespace stelo {

std::shared_ptr<engine::Messenger> hostMessenger() {
    // Never destroyed: plugin threads may still hold it during process exit.
    static auto *messenger =
        new std::shared_ptr<engine::Messenger>(engine::Messenger::create(std::make_shared<QtTaskRunner>()));
    return *messenger;
}

std::shared_ptr<engine::BinaryMessenger> appMessenger() {
    return hostMessenger()->app();
}

} // namespace stelo
