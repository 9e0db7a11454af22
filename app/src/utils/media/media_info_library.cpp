#include "utils/media/media_info_library.h"

#include <QCoreApplication>

#include <string>

namespace stelo {
namespace {

// The library's own enumeration values.
constexpr int kStreamVideo = 1;
constexpr int kInfoText = 1;
constexpr int kInfoName = 0;

const QString kLibraryFile = QStringLiteral("libmediainfo.so.0");

} // namespace

QStringList MediaInfoLibrary::defaultFileNames() {
    return {QCoreApplication::applicationDirPath() + QLatin1Char('/') + kLibraryFile, kLibraryFile};
}

std::shared_ptr<const MediaInfoLibrary> MediaInfoLibrary::load(const QStringList &fileNames) {
    std::shared_ptr<MediaInfoLibrary> library(new MediaInfoLibrary());
    QStringList errors;
    for (const QString &fileName : fileNames) {
        if (library->bind(fileName)) {
            return library;
        }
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
    const auto newQuick = reinterpret_cast<NewQuick>(m_library.resolve("MediaInfo_New_Quick"));
    m_get = reinterpret_cast<Get>(m_library.resolve("MediaInfo_Get"));
    m_close = reinterpret_cast<Release>(m_library.resolve("MediaInfo_Close"));
    m_delete = reinterpret_cast<Release>(m_library.resolve("MediaInfo_Delete"));
    if (newQuick == nullptr || m_get == nullptr || m_close == nullptr || m_delete == nullptr) {
        m_library.unload();
        return false;
    }
    m_new = newQuick;
    return true;
}

QString MediaInfoLibrary::text(void *handle, const wchar_t *parameter) const {
    const wchar_t *value = m_get(handle, kStreamVideo, 0, parameter, kInfoText, kInfoName);
    return value == nullptr ? QString() : QString::fromWCharArray(value);
}

VideoProbe MediaInfoLibrary::probe(const QString &path) const {
    if (!bound()) {
        const QString reason = m_loadError.isEmpty() ? QString() : QStringLiteral(": ") + m_loadError;
        return {std::nullopt, QStringLiteral("the MediaInfo library is not loaded") + reason};
    }
    const std::wstring file = path.toStdWString();
    void *handle = m_new(file.c_str(), L"");
    if (handle == nullptr) {
        return {std::nullopt, QStringLiteral("MediaInfo could not open ") + path};
    }
    VideoProbeTexts texts{text(handle, L"Duration/String2"), text(handle, L"Width"), text(handle, L"Height"),
                          text(handle, L"Format")};
    m_close(handle);
    m_delete(handle);
    return {texts, {}};
}

} // namespace stelo
