#pragma once

// Video clips made at test time with ffmpeg, from ffmpeg's own test sources, and a file that no
// player can play.

#include <QString>
#include <QStringList>

namespace stelo::test {

// Writes <folder>/<name>.mp4 from an ffmpeg filter graph with one video output (for example
// "color=red:s=320x180"), seconds long at the given rate, in H.264; returns its path, or "" when
// ffmpeg failed.
QString makeClip(const QString &folder, const QString &name, const QString &filterGraph, double seconds,
                 int framesPerSecond = 10);

// Writes the file at path (its extension picks the container) from the filter graph, with the
// encoder arguments given, or the container's default encoder when there are none; returns the
// path, or "" when ffmpeg failed.
QString makeVideo(const QString &path, const QString &filterGraph, double seconds, int framesPerSecond = 10,
                  const QStringList &encoderArguments = {});

// Writes <folder>/<name> (its extension promises a video) with bytes of a fixed pseudo-random
// sequence that no demuxer recognises; returns its path, or "" when it could not be written.
QString makeNoise(const QString &folder, const QString &name, int bytes = 20 * 1024);

} // namespace stelo::test
