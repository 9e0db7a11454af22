#pragma once

// What the process's host gives plugins besides messages: its one texture registry, which the
// scene's video items draw from, and the live players by handle.

#include "engine/plugin_host.h"

#include <memory>

namespace stelo {

std::shared_ptr<engine::TextureRegistry> hostTextures();
engine::HostServices hostServices();

} // namespace stelo
