#include "media/mpv_library.h"

namespace stelo::media {
namespace {

bool fill(SharedLibrary &library, MpvFunctions &functions) {
    const bool resolved =
        STELO_RESOLVE_FUNCTION(library, functions, mpv_client_api_version) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_error_string) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_create) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_create_client) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_initialize) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_destroy) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_terminate_destroy) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_set_option_string) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_request_log_messages) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_request_event) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_observe_property) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_set_wakeup_callback) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_wait_event) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_wakeup) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_get_property) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_free_node_contents) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_command_async) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_set_property_async) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_render_context_create) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_render_context_set_update_callback) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_render_context_update) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_render_context_render) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_render_context_get_info) &&
        STELO_RESOLVE_FUNCTION(library, functions, mpv_render_context_free);
    if (!resolved) {
        return false;
    }
    // Within one major version the client API only grows.
    if ((functions.mpv_client_api_version() >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        library.setError(library.name() + " has client API " +
                         std::to_string(functions.mpv_client_api_version() >> 16) + ", this build needs " +
                         std::to_string(MPV_CLIENT_API_VERSION >> 16));
        return false;
    }
    return true;
}

} // namespace

MpvLibrary::MpvLibrary(std::string name)
    : LazyLibrary(std::move(name), &fill) {}

MpvLibrary &MpvLibrary::process() {
    // Never destroyed: libmpv's threads and plugin threads may call in during process exit.
    static auto *library = new MpvLibrary(STELO_MPV_LIBRARY);
    return *library;
}

} // namespace stelo::media
