#include "utils/media/player_binding.h"

#include <mpv/client.h>

#include <atomic>
#include <stdexcept>

namespace stelo {
namespace {

std::atomic<bool> g_initialized = false;

} // namespace

void initPlayerBinding() {
    mpv_handle *handle = mpv_create();
    if (handle == nullptr) {
        throw std::runtime_error("the video player library could not create a player");
    }
    mpv_terminate_destroy(handle);
    g_initialized = true;
}

bool isPlayerBindingInitialized() {
    return g_initialized;
}

} // namespace stelo
