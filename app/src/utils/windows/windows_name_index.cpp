/*
 * Finds every existing entry below a host folder whose path matches a relative name when case is
 * folded the way Windows compares names. variants resolves the name inside the folder and walks
 * its components one at a time. At each step it keeps every directory path matched so far and
 * extends it with that directory's entries whose folded name equals the folded component. listing
 * reads each directory once and caches its entries by folded form in m_listings for the index's
 * life, so later calls see a directory as it was first read.
 */
#include "utils/windows/windows_name_index.h"

#include "utils/file/resolve_inside.h"
#include "win32/unicode.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace stelo {
namespace {

// The form two names share when Windows takes them for one.
QString folded(const QString &name) {
    return QString::fromStdU16String(
        win32::foldCase(std::u16string_view(reinterpret_cast<const char16_t *>(name.utf16()), name.size())));
}

QString joined(const QString &folder, const QString &name) {
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

} // namespace

WindowsNameIndex::WindowsNameIndex(QString folder)
    : m_folder(std::move(folder)) {}

// A name that resolveInside rejects, or one that resolves to the folder itself, gives no variants.
QStringList WindowsNameIndex::variants(const QString &name) {
    const std::optional<QString> inside = resolveInside(m_folder, name);
    if (!inside || *inside == m_folder) {
        return {};
    }
    // Drops the folder and its separator from the resolved path, e.g. folder "/h" and inside
    // "/h/A/b" give mid(3) = "A/b"; a folder already ending in '/' gives no extra separator to
    // skip.
    const QString rest =
        inside->mid(m_folder.endsWith(QLatin1Char('/')) ? m_folder.size() : m_folder.size() + 1);
    // Starts from the folder itself (the empty relative path). A component with no match empties
    // found, so every later component adds nothing and the result is empty.
    QStringList found{QString()};
    for (const QString &component : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QStringList next;
        for (const QString &dir : std::as_const(found)) {
            // Several entries can share one folded form, such as two names that differ only in
            // case on a case-sensitive host, and each one opens its own branch.
            for (const QString &entry : listing(dir).values(folded(component))) {
                next.append(joined(dir, entry));
            }
        }
        found = next;
    }
    // Directory listings are unsorted and hashes have no order, so sorting gives callers a stable
    // result.
    std::sort(found.begin(), found.end());
    return found;
}

const QMultiHash<QString, QString> &WindowsNameIndex::listing(const QString &relative) {
    const auto known = m_listings.constFind(relative);
    if (known != m_listings.constEnd()) {
        return *known;
    }
    QMultiHash<QString, QString> names;
    const QDir dir(relative.isEmpty() ? m_folder : m_folder + QLatin1Char('/') + relative);
    for (const QString &entry : dir.entryList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        names.insert(folded(entry), entry);
    }
    return *m_listings.insert(relative, names);
}

} // namespace stelo
