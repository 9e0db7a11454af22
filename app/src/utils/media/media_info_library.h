#pragma once

// The MediaInfo library, loaded at run time so that a machine without it still runs: its absence
// only makes every probe fail. One loaded library serves any number of threads; each probe opens
// and releases a handle of its own.
//
// The library is handed the file's bytes, read from an open descriptor, never a name: what it reads
// is the file the caller opened, and it reads it once. Given a name without a known extension
// (such as /proc/self/fd/N) it tries one parser after another and reads a small file about nine
// times over.

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace stelo {

// The texts of the first video stream, as the library gives them.
struct VideoProbeTexts {
    QString duration; // "Duration/String2"
    QString width;
    QString height;
    QString format;
};

// What one probe found; `texts` is absent when the file could not be probed at all.
struct VideoProbe {
    std::optional<VideoProbeTexts> texts;
    QString error;
};

class MediaInfoLibrary {
public:
    // The first of the files that loads and exports the functions the probe needs; an unbound
    // library (bound() false) when none does, with the reasons in loadError().
    static std::shared_ptr<const MediaInfoLibrary> load(const QStringList &fileNames);
    // The library's file beside the running executable, then the system's.
    static QStringList defaultFileNames();

    MediaInfoLibrary(const MediaInfoLibrary &) = delete;
    MediaInfoLibrary &operator=(const MediaInfoLibrary &) = delete;

    bool bound() const { return m_new != nullptr; }
    const QString &loadError() const { return m_loadError; }
    // The file that was loaded.
    QString fileName() const { return m_library.fileName(); }

    // Why a probe cannot be made when the library is not bound.
    QString unboundError() const;

    // Reads the regular file open at fd from its start, the four texts of its first video stream.
    // Blocks for as long as the library reads the file: call it on a worker.
    VideoProbe probe(int fd) const;

private:
    using New = void *(*)();
    using BufferInit = size_t (*)(void *handle, quint64 fileSize, quint64 fileOffset);
    using BufferContinue = size_t (*)(void *handle, const quint8 *buffer, size_t size);
    using BufferGoToGet = quint64 (*)(void *handle);
    using BufferFinalize = size_t (*)(void *handle);
    using Get = const wchar_t *(*)(void *handle, int streamKind, size_t streamNumber,
                                   const wchar_t *parameter, int infoKind, int searchKind);
    using Release = void (*)(void *handle);

    MediaInfoLibrary() = default;
    bool bind(const QString &fileName);
    QString text(void *handle, const wchar_t *parameter) const;
    // Feeds the file's bytes to the handle, going where the library asks, until it has enough.
    void feed(void *handle, int fd, quint64 size) const;

    QLibrary m_library;
    New m_new = nullptr;
    BufferInit m_bufferInit = nullptr;
    BufferContinue m_bufferContinue = nullptr;
    BufferGoToGet m_bufferGoToGet = nullptr;
    BufferFinalize m_bufferFinalize = nullptr;
    Get m_get = nullptr;
    Release m_close = nullptr;
    Release m_delete = nullptr;
    QString m_loadError;
};

} // namespace stelo
