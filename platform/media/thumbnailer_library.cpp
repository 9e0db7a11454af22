/*
 * Loads the thumbnailer shared library on demand through LazyLibrary and fills a
 * ThumbnailerFunctions table with five C entry points; process() returns one instance for the
 * whole process.
 */
#include "media/thumbnailer_library.h"

namespace stelo::media {
namespace {

bool fill(SharedLibrary &library, ThumbnailerFunctions &functions) {
    // The && chain stops at the first entry point that fails to resolve, and the whole fill then
    // reports failure.
    return STELO_RESOLVE_FUNCTION(library, functions, video_thumbnailer_create) &&
           STELO_RESOLVE_FUNCTION(library, functions, video_thumbnailer_destroy) &&
           STELO_RESOLVE_FUNCTION(library, functions, video_thumbnailer_set_size) &&
           STELO_RESOLVE_FUNCTION(library, functions, video_thumbnailer_set_log_callback) &&
           STELO_RESOLVE_FUNCTION(library, functions, video_thumbnailer_generate_thumbnail_to_file);
}

} // namespace

ThumbnailerLibrary::ThumbnailerLibrary(std::string name)
    : LazyLibrary(std::move(name), &fill) {}

ThumbnailerLibrary &ThumbnailerLibrary::process() {
    // The function-local static is built on the first call and never deleted, so every later call
    // returns the same object.
    static auto *library = new ThumbnailerLibrary(STELO_THUMBNAILER_LIBRARY);
    return *library;
}

} // namespace stelo::media
