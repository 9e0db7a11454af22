#pragma once

// The demo's video library: a few short clips drawn by ffmpeg from its own test sources when the
// demo prefix is written (no video is kept in the repository), added to the application's
// library in the prefix as the application adds picked files, so that the video branch shows them.

#include <QString>

namespace stelo::devbackend {

class DemoVideos {
public:
    // Writes the clips that are missing into <prefix>/drive_c/demo_videos and adds the ones the
    // library does not hold yet. Needs the prefix and the edition set for the application's
    // folders. Throws std::runtime_error when ffmpeg or the library fails.
    static void write(const QString &prefix);
};

} // namespace stelo::devbackend
