#pragma once

// libffmpegthumbnailer's C interface, loaded when the first thumbnail is drawn.

#include "media/shared_library.h"

#include <libffmpegthumbnailer/videothumbnailerc.h>

namespace stelo::media {

struct ThumbnailerFunctions {
    decltype(&::video_thumbnailer_create) video_thumbnailer_create;
    decltype(&::video_thumbnailer_destroy) video_thumbnailer_destroy;
    decltype(&::video_thumbnailer_set_size) video_thumbnailer_set_size;
    decltype(&::video_thumbnailer_set_log_callback) video_thumbnailer_set_log_callback;
    decltype(&::video_thumbnailer_generate_thumbnail_to_file) video_thumbnailer_generate_thumbnail_to_file;
};

class ThumbnailerLibrary : public LazyLibrary<ThumbnailerFunctions> {
public:
    explicit ThumbnailerLibrary(std::string name);

    // The one the process uses: the soname this build was made against.
    static ThumbnailerLibrary &process();
};

} // namespace stelo::media
