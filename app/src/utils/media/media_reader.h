#pragma once

// A video the user chose is probed and drawn by the reader program (media_reader_process.h), never
// in this process: the caller's side refuses what is not a regular file, runs the reader under
// its limits and reads its answer; the reader's side (runMediaReaderCommand) opens the file
// without blocking, checks it again and hands the libraries that very file.

#include "utils/media/media_info_library.h"
#include "utils/media/media_reader_process.h"
#include "utils/media/video_thumbnailer.h"

#include <QString>
#include <QStringList>

namespace stelo {

// MediaInfoLibrary::probe of the file, by the reader with the library file given. A file that is
// not a regular one, or that the reader cannot finish within its limits, is not probed.
VideoProbe probeVideoInReader(const MediaReader &reader, const QString &libraryFile, const QString &path);

// writeVideoThumbnail by the reader, with the same results; throws with the reason when the file
// is not a regular one or the reader fails or is stopped, and then no picture file is left.
bool writeVideoThumbnailInReader(const MediaReader &reader, const VideoThumbnailRequest &request);

// The reader program's side: runs the command the arguments name, writes its answer or the
// reason it failed to standard output and returns the exit code.
int runMediaReaderCommand(const QStringList &arguments);

} // namespace stelo
