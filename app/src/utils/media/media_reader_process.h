#pragma once

// The third-party video readers (MediaInfo, the thumbnail generator) parse whatever bytes a user's
// file holds, and some damaged files make them loop for ever or grow without end. They run in a
// child process, the reader program built beside the executable, which is ended when it takes
// longer or grows larger than its limits. Only its standard output is read, up to a bound.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace stelo {

struct MediaReaderLimits {
    // The time one file may take: a base, plus a share for its size at the rate a slow disk reads.
    qint64 baseMs = 0;
    qint64 msPerMiB = 0;
    // The most resident memory the reader may hold; a decoder's frames do not grow with the file.
    qint64 memoryBytes = 0;

    qint64 timeMsFor(qint64 fileSize) const;
};

struct MediaReader {
    // The reader program; empty for the one beside the running executable.
    QString program;
    MediaReaderLimits probeLimits{10000, 16, qint64{256} << 20};
    MediaReaderLimits thumbnailLimits{20000, 16, qint64{768} << 20};

    QString programPath() const;
};

// What one run of the reader gave: its output when it ended with success, else why not.
struct MediaReaderRun {
    bool succeeded = false;
    QByteArray output;
    QString error;
};

// Runs the reader with these arguments and waits for it on the calling thread, which must be a
// worker: it ends the reader at the limits for a file of fileSize bytes.
MediaReaderRun runMediaReader(const MediaReader &reader, const QStringList &arguments,
                              const MediaReaderLimits &limits, qint64 fileSize);

} // namespace stelo
