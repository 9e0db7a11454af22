#pragma once

// libmpv, loaded when the first player or video output needs it. The application's player and
// the video-output plugin both call it only through this table.

#include "media/shared_library.h"

#include <mpv/client.h>
#include <mpv/render.h>

namespace stelo::media {

struct MpvFunctions {
    decltype(&::mpv_client_api_version) mpv_client_api_version;
    decltype(&::mpv_error_string) mpv_error_string;
    decltype(&::mpv_create) mpv_create;
    decltype(&::mpv_create_client) mpv_create_client;
    decltype(&::mpv_initialize) mpv_initialize;
    decltype(&::mpv_destroy) mpv_destroy;
    decltype(&::mpv_terminate_destroy) mpv_terminate_destroy;
    decltype(&::mpv_set_option_string) mpv_set_option_string;
    decltype(&::mpv_request_log_messages) mpv_request_log_messages;
    decltype(&::mpv_request_event) mpv_request_event;
    decltype(&::mpv_observe_property) mpv_observe_property;
    decltype(&::mpv_set_wakeup_callback) mpv_set_wakeup_callback;
    decltype(&::mpv_wait_event) mpv_wait_event;
    decltype(&::mpv_wakeup) mpv_wakeup;
    decltype(&::mpv_get_property) mpv_get_property;
    decltype(&::mpv_free_node_contents) mpv_free_node_contents;
    decltype(&::mpv_command_async) mpv_command_async;
    decltype(&::mpv_set_property_async) mpv_set_property_async;
    decltype(&::mpv_render_context_create) mpv_render_context_create;
    decltype(&::mpv_render_context_set_update_callback) mpv_render_context_set_update_callback;
    decltype(&::mpv_render_context_update) mpv_render_context_update;
    decltype(&::mpv_render_context_render) mpv_render_context_render;
    decltype(&::mpv_render_context_get_info) mpv_render_context_get_info;
    decltype(&::mpv_render_context_free) mpv_render_context_free;
};

class MpvLibrary : public LazyLibrary<MpvFunctions> {
public:
    // The library of that soname; its client API must have the major version these headers have.
    explicit MpvLibrary(std::string name);

    // The one the process uses: the soname this build was made against.
    static MpvLibrary &process();
};

} // namespace stelo::media
