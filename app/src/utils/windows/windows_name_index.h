#pragma once

// Many relative Windows names resolved below one host folder, each as resolveWindowsName and
// windowsNameVariants resolve it, with every folder listed once: a job over thousands of names
// (unpacking a mod, taking it out again) costs what its names cost, not their square.

#include "win32/paths.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace stelo {

class WindowsNameIndex {
public:
    explicit WindowsNameIndex(const QString &folder);

    // See resolveWindowsName and windowsNameVariants.
    std::optional<QString> resolve(const QString &name);
    QStringList variants(const QString &name);

    // What the job created below the folder, so that later names see it; what others change
    // meanwhile is not seen.
    void created(const QString &path);

private:
    QString m_folder;
    win32::FolderIndex m_index;
};

} // namespace stelo
