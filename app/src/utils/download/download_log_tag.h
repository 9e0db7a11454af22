#pragma once

// The log tag of the file downloader, shared by the files it spans.

#include <QString>

namespace stelo {

inline const QString kFileDownloaderTag = QStringLiteral("FileDownloader");

} // namespace stelo
