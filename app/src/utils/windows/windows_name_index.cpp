#include "utils/windows/windows_name_index.h"

#include "utils/windows/host_path.h"

namespace stelo {

WindowsNameIndex::WindowsNameIndex(const QString &folder)
    : m_folder(folder)
    , m_index(folder.toStdString()) {}

std::optional<QString> WindowsNameIndex::resolve(const QString &name) {
    const std::optional<QString> inside = resolveInside(m_folder, name);
    if (!inside || *inside == m_folder) {
        return inside;
    }
    return QString::fromStdString(m_index.match(belowFolder(m_folder, *inside).toStdString()));
}

QStringList WindowsNameIndex::variants(const QString &name) {
    const std::optional<QString> inside = resolveInside(m_folder, name);
    if (!inside || *inside == m_folder) {
        return {};
    }
    QStringList variants;
    for (const std::string &path : m_index.matchAll(belowFolder(m_folder, *inside).toStdString())) {
        variants.append(belowFolder(m_folder, QString::fromStdString(path)));
    }
    return variants;
}

void WindowsNameIndex::created(const QString &path) {
    m_index.added(path.toStdString());
}

} // namespace stelo
