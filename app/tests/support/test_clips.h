#pragma once

// Video clips made at test time with ffmpeg (H.264 in MP4), from ffmpeg's own test sources.

#include <QString>

namespace stelo::test {

// Writes <folder>/<name>.mp4 from an ffmpeg filter graph with one video output (for example
// "color=red:s=320x180"), seconds long at the given rate; returns its path, or "" when ffmpeg
// failed.
QString makeClip(const QString &folder, const QString &name, const QString &filterGraph, double seconds,
                 int framesPerSecond = 10);

} // namespace stelo::test
