#pragma once

// The third-party video readers (MediaInfo, the thumbnail generator) parse whatever bytes a user's
// file holds, and some damaged files make them loop for ever or grow without end. They run in a
// child process, the reader program built beside the executable, which is ended when it takes
// longer or grows larger than its limits. Only its answers are read, each up to a bound.
//
// The reader is the application's to end: it leads a process group of its own, out of reach of what
// a terminal sends the application's group, and gets no descriptor but its socket and /dev/null.
// Whatever it starts stays in its group and below it, counts against its memory limit, and is
// ended with it.
//
// Starting the reader and loading its libraries costs more than reading an ordinary clip, so one
// reader serves file after file: it is asked over a socket, one request at a time, and a reader
// ended at a limit is started again for the next file.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

#include <sys/types.h>

namespace stelo {

struct MediaReaderLimits {
    // The time one file may take: a base, plus a share for the bytes it holds at the rate a slow
    // disk reads, up to a cap.
    qint64 baseMs = 0;
    qint64 msPerMiB = 0;
    // The most resident memory the reader and what it started may hold together; a decoder's
    // frames do not grow with the file.
    qint64 memoryBytes = 0;
    // The readers read a file's head, its index and a few frames, not the whole of a large file:
    // two minutes let a slow disk give them 6 to 7 GiB, far more than they read of any file.
    qint64 maxMs = 120000;

    qint64 timeMsFor(qint64 heldBytes) const;
};

struct MediaReader {
    // The reader program; empty for the one beside the running executable.
    QString program;
    MediaReaderLimits probeLimits{10000, 16, qint64{256} << 20};
    MediaReaderLimits thumbnailLimits{20000, 16, qint64{768} << 20};

    QString programPath() const;
};

// What one request to the reader gave: its answer when it succeeded, else why not.
struct MediaReaderRun {
    bool succeeded = false;
    QByteArray output;
    QString error;
};

// One reader program under one set of limits, started when first asked and ended by close() or
// with this object. Any thread may ask; requests wait for each other.
class MediaReaderProcess {
public:
    MediaReaderProcess(QString program, MediaReaderLimits limits);
    ~MediaReaderProcess();
    MediaReaderProcess(const MediaReaderProcess &) = delete;
    MediaReaderProcess &operator=(const MediaReaderProcess &) = delete;

    const MediaReaderLimits &limits() const { return m_limits; }

    // Asks the reader to run the command these arguments name and waits for its answer on the
    // calling thread, which must be a worker. The reader is ended past the time its limits give a
    // file holding heldBytes, past its memory, or when its answer outgrows the bound.
    MediaReaderRun ask(const QStringList &arguments, qint64 heldBytes);

    // Ends the reader now; a later request starts another. Waits while the kernel releases the
    // reader's memory (tens of milliseconds for one that has drawn a picture): call it on a worker.
    void close();

private:
    bool start(QString &error);
    MediaReaderRun awaitAnswer(const QByteArray &request, qint64 timeMs);
    MediaReaderRun stop(const QString &reason);
    // The reason a reader that closed its end is gone.
    MediaReaderRun ended();
    // A reader that ended while it waited for a request (the kernel's memory killer, a signal) is
    // no reader: the next request starts another instead of failing its file.
    void dropIfEnded();
    void end();

    const QString m_program;
    const MediaReaderLimits m_limits;
    std::mutex m_mutex;
    pid_t m_pid = -1;
    int m_channel = -1;
};

// The reader's side: answers the requests that come over the socket at channel, one after another,
// until the application closes its end (it closed the reader, or ended without doing so): then, even
// in the middle of a request, the reader ends, and whatever it started with it.
[[noreturn]] void serveMediaReaderRequests(int channel,
                                           const std::function<MediaReaderRun(const QStringList &)> &answer);

} // namespace stelo
