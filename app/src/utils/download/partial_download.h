#pragma once

// What a download keeps of itself while it is not complete: the bytes so far in
// "<name>.part" and, beside them in "<name>.part.json", the address and the server's validator
// (ETag or Last-Modified) of the file they belong to. With both a later run of the application
// asks the server for the rest only if the file is still the same one.

#include <QString>

#include <optional>

namespace stelo {

struct PartialDownload {
    QString url;
    QString validator;

    static QString partPath(const QString &directory, const QString &filename);
    static QString metaPath(const QString &directory, const QString &filename);

    // The kept state of this address; none when nothing usable was kept.
    static std::optional<PartialDownload> read(const QString &directory, const QString &filename,
                                               const QString &url);
    bool write(const QString &directory, const QString &filename) const;
    static void remove(const QString &directory, const QString &filename);
};

} // namespace stelo
