/*
 * Loads the MediaInfo library at run time by resolving its C functions by name, and runs one probe
 * per call on a handle of its own. load tries each file name in turn, and bind keeps a file only
 * when every needed function resolves. probe creates a handle, feed pushes the file's bytes read
 * with pread at the offsets the library asks for, then the buffer is finalized, four texts of
 * stream 0 are read, and the handle is closed and deleted. After load the object is only read.
 */
#include "utils/media/media_info_library.h"

#include <QCoreApplication>

#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace stelo {
namespace {

// The library's own enumeration values.
constexpr int kStreamVideo = 1;
constexpr int kInfoText = 1;
constexpr int kInfoName = 0;
// Open_Buffer_Continue's answer: the library has all it will read.
constexpr size_t kFinalized = 0x08;
// Open_Buffer_Continue_GoTo_Get's answer when the library wants the next bytes in order.
constexpr quint64 kNoJump = ~quint64{0};
// The bytes handed over at a time.
constexpr size_t kBlockBytes = 256 * 1024;

const QString kLibraryFile = QStringLiteral("libmediainfo.so.0");

} // namespace

// The absolute path beside the executable comes first; the bare name is left to the system
// loader's search.
QStringList MediaInfoLibrary::defaultFileNames() {
    return {QCoreApplication::applicationDirPath() + QLatin1Char('/') + kLibraryFile, kLibraryFile};
}

std::shared_ptr<const MediaInfoLibrary> MediaInfoLibrary::load(const QStringList &fileNames) {
    // The constructor is private, so std::make_shared cannot reach it and plain new is used.
    std::shared_ptr<MediaInfoLibrary> library(new MediaInfoLibrary());
    QStringList errors;
    for (const QString &fileName : fileNames) {
        if (library->bind(fileName)) {
            return library;
        }
        // Each failed file adds its reason; two failing names give loadError "a; b".
        errors << library->m_library.errorString();
    }
    library->m_loadError = errors.join(QStringLiteral("; "));
    return library;
}

bool MediaInfoLibrary::bind(const QString &fileName) {
    m_library.setFileName(fileName);
    if (!m_library.load()) {
        return false;
    }
    // Kept in a local and stored in m_new only after every other symbol has resolved, because
    // bound() tests m_new alone.
    const auto newHandle = reinterpret_cast<New>(m_library.resolve("MediaInfo_New"));
    m_bufferInit = reinterpret_cast<BufferInit>(m_library.resolve("MediaInfo_Open_Buffer_Init"));
    m_bufferContinue = reinterpret_cast<BufferContinue>(m_library.resolve("MediaInfo_Open_Buffer_Continue"));
    m_bufferGoToGet =
        reinterpret_cast<BufferGoToGet>(m_library.resolve("MediaInfo_Open_Buffer_Continue_GoTo_Get"));
    m_bufferFinalize = reinterpret_cast<BufferFinalize>(m_library.resolve("MediaInfo_Open_Buffer_Finalize"));
    m_get = reinterpret_cast<Get>(m_library.resolve("MediaInfo_Get"));
    m_close = reinterpret_cast<Release>(m_library.resolve("MediaInfo_Close"));
    m_delete = reinterpret_cast<Release>(m_library.resolve("MediaInfo_Delete"));
    if (newHandle == nullptr || m_bufferInit == nullptr || m_bufferContinue == nullptr ||
        m_bufferGoToGet == nullptr || m_bufferFinalize == nullptr || m_get == nullptr || m_close == nullptr ||
        m_delete == nullptr) {
        // Unloading lets the same QLibrary try the next file name.
        m_library.unload();
        return false;
    }
    m_new = newHandle;
    return true;
}

QString MediaInfoLibrary::text(void *handle, const wchar_t *parameter) const {
    // Stream number 0 is the first video stream; a null answer becomes an empty QString.
    const wchar_t *value = m_get(handle, kStreamVideo, 0, parameter, kInfoText, kInfoName);
    return value == nullptr ? QString() : QString::fromWCharArray(value);
}

QString MediaInfoLibrary::unboundError() const {
    const QString reason = m_loadError.isEmpty() ? QString() : QStringLiteral(": ") + m_loadError;
    return QStringLiteral("the MediaInfo library is not loaded") + reason;
}

void MediaInfoLibrary::feed(void *handle, int fd, quint64 size) const {
    // One buffer is reused for every read.
    std::vector<quint8> block(kBlockBytes);
    quint64 offset = 0;
    m_bufferInit(handle, size, offset);
    for (;;) {
        // pread takes an explicit offset, so the descriptor's own position is neither used nor
        // moved.
        const ssize_t read = ::pread(fd, block.data(), block.size(), static_cast<off_t>(offset));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        // At end of file or on a read error, feeding stops; probe still finalizes and reads
        // whatever texts the library found.
        if (read <= 0) {
            return;
        }
        offset += static_cast<quint64>(read);
        if ((m_bufferContinue(handle, block.data(), static_cast<size_t>(read)) & kFinalized) != 0) {
            return;
        }
        // Asking for 1000000, for example, re-initializes the library at that offset, and the next
        // pread starts there.
        const quint64 jump = m_bufferGoToGet(handle);
        if (jump != kNoJump) {
            offset = jump;
            m_bufferInit(handle, size, offset);
        }
    }
}

VideoProbe MediaInfoLibrary::probe(int fd) const {
    if (!bound()) {
        return {std::nullopt, unboundError()};
    }
    // st_size is the file size given to BufferInit.
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return {std::nullopt, QStringLiteral("MediaInfo cannot read the file: ") + qt_error_string(errno)};
    }
    void *handle = m_new();
    if (handle == nullptr) {
        return {std::nullopt, QStringLiteral("MediaInfo could not start a probe")};
    }
    feed(handle, fd, static_cast<quint64>(status.st_size));
    m_bufferFinalize(handle);
    VideoProbeTexts texts{text(handle, L"Duration/String2"), text(handle, L"Width"), text(handle, L"Height"),
                          text(handle, L"Format")};
    // Every path that created a handle reaches close and then delete.
    m_close(handle);
    m_delete(handle);
    return {texts, {}};
}

} // namespace stelo
