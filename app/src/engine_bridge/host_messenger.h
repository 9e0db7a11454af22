#pragma once

// The process's one messenger between the application and the native plugins. Handlers on its
// application end run on the UI thread. It lives as long as the process; the host runner shuts it
// down after the plugins are gone.

#include "engine/binary_messenger.h"
#include "engine/messenger.h"

#include <memory>

namespace stelo {

std::shared_ptr<engine::Messenger> hostMessenger();

// The application's end: what application code sends on and handles.
std::shared_ptr<engine::BinaryMessenger> appMessenger();

} // namespace stelo
