#pragma once

// The desktop's file picker, opened without blocking: the task completes when the user chose a
// file or closed the picker. It opens where the user keeps videos and speaks the application's
// language (Qt's own texts follow it too). Linux file names are case-sensitive, so every extension
// is offered in lower and in upper case.

#include "manager/media/windows_3d_media_repo.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

namespace stelo {

struct FilePickerResult {
    QList<PickedFile> files;
};

struct FilePickRequest {
    bool allowMultiple = false;
    // Lower case, without the dot.
    QStringList allowedExtensions;
};

class FilePicker {
public:
    // Absent when the user closed the picker without a choice.
    static QCoro::Task<std::optional<FilePickerResult>> pickFiles(FilePickRequest request);
    // "Videos (*.avi *.AVI ...)" in the application's language: the name filter of the picker.
    static QString nameFilter(const QStringList &extensions);
    // The prefix profile's Videos folder where there is one, else the system's videos folder, or
    // the nearest folder above it that exists.
    static QString startFolder();
};

} // namespace stelo
