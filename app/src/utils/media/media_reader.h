#pragma once

// A video the user chose is probed and drawn by the reader program (media_reader_process.h), never
// in this process: the caller's side refuses what is not a regular file, asks the reader under its
// limits and reads its answer; the reader's side (answerMediaReaderRequest) opens the file without
// blocking, checks it again and hands the libraries that very file.

#include "utils/media/media_info_library.h"
#include "utils/media/media_reader_process.h"
#include "utils/media/video_thumbnailer.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace stelo {

// The readers an add of videos works with, each serving every file of the add: the probes and the
// pictures, side by side, each under its own limits.
struct MediaReaders {
    explicit MediaReaders(const MediaReader &reader);

    // Ends both readers; on a worker (MediaReaderProcess::close).
    void close();

    MediaReaderProcess probes;
    MediaReaderProcess pictures;
};

// The bytes the regular file at the path holds on disk (a sparse file's holes count for nothing),
// which its reader's time follows; nothing, with the reason, for any other kind of file.
std::optional<qint64> bytesHeldByRegularFile(const QString &path, QString &error);

// MediaInfoLibrary::probe of the file, by the reader with the library file given. A file that is
// not a regular one, or that the reader cannot finish within its limits, is not probed.
VideoProbe probeVideoInReader(MediaReaderProcess &reader, const QString &libraryFile, const QString &path);

// writeVideoThumbnail by the reader, with the same results; throws with the reason when the file
// is not a regular one or the reader fails or is stopped, and then no picture file is left.
bool writeVideoThumbnailInReader(MediaReaderProcess &reader, const VideoThumbnailRequest &request);

// The reader program's side: runs the command one request names and gives its answer or the
// reason it failed.
MediaReaderRun answerMediaReaderRequest(const QStringList &arguments);

} // namespace stelo
