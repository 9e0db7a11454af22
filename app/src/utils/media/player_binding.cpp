#include "utils/media/player_binding.h"

#include <atomic>

namespace stelo {
namespace {

std::atomic<bool> g_initialized = false;

} // namespace

void initPlayerBinding() {
    g_initialized = true;
}

bool isPlayerBindingInitialized() {
    return g_initialized;
}

} // namespace stelo
