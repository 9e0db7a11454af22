#include "utils/media/player_binding.h"

#include <mpv/client.h>

#include <stdexcept>

namespace stelo {

void initPlayerBinding() {
    mpv_handle *handle = mpv_create();
    if (handle == nullptr) {
        throw std::runtime_error("the video player library could not create a player");
    }
    mpv_terminate_destroy(handle);
}

} // namespace stelo
