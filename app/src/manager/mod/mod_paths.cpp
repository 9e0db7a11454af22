/*
 * Builds a game's mod paths: its download folder, its archive, and the mod folder inside the game.
 * It tests relative names against item sets folded as Windows compares names. It also writes the
 * version file's content and recognises it, whole or cut short.
 */
#include "manager/mod/mod_paths.h"

#include "utils/windows/host_path.h"
#include "utils/windows/windows_utils.h"

#include <QRegularExpression>

#include <algorithm>

namespace stelo {

// For example, gameId 42 gives "mod_42".
QString modFolderName(qint64 gameId) {
    return QStringLiteral("mod_%1").arg(gameId);
}

QString modDownloadDir(qint64 gameId) {
    return WindowsUtils::getOwnDataDir(modFolderName(gameId));
}

QString modArchivePath(qint64 gameId) {
    return modDownloadDir(gameId) + QLatin1Char('/') + kModArchiveName;
}

std::optional<QString> modPathIn(const std::optional<QString> &installPath,
                                 const std::optional<QString> &modRelativePath) {
    // A missing or empty input gives "", not nothing.
    if (!installPath || installPath->isEmpty() || !modRelativePath || modRelativePath->isEmpty()) {
        return QString();
    }
    const qsizetype firstSlash = modRelativePath->indexOf(QLatin1Char('/'));
    // "Game/Mods/x" leaves "Mods/x". A path without a slash leaves "", so only the install path is
    // resolved.
    QString rest = firstSlash < 0 ? QString() : modRelativePath->mid(firstSlash + 1);
    // The rest is appended to the install path, so separators at its start do not make it absolute.
    while (rest.startsWith(QLatin1Char('/')) || rest.startsWith(QLatin1Char('\\'))) {
        rest.remove(0, 1);
    }
    return resolveWindowsName(*installPath, rest);
}

ItemNames::ItemNames(const QStringList &items) {
    for (const QString &item : items) {
        // Folding once here lets each lookup cost one set probe.
        m_folded.insert(item.toCaseFolded());
    }
}

bool ItemNames::holdsAtOrAbove(const QString &name) const {
    if (m_folded.isEmpty()) {
        return false;
    }
    const QString folded = name.toCaseFolded();
    // Tests each prefix ending before a '/', then the whole name. For items {"Data"},
    // "data/a/b.txt" tests "data", which matches.
    for (qsizetype end = folded.indexOf(QLatin1Char('/')); end >= 0;
         end = folded.indexOf(QLatin1Char('/'), end + 1)) {
        if (m_folded.contains(folded.left(end))) {
            return true;
        }
    }
    return m_folded.contains(folded);
}

bool isAtOrBelowAny(const QString &name, const QStringList &items) {
    return ItemNames(items).holdsAtOrAbove(name);
}

QByteArray modVersionFileContent(const QString &versionText) {
    return QByteArray("{version: ") + versionText.toUtf8() + '}';
}

bool isModVersionFileContent(const QByteArray &bytes) {
    // Built once. \d+ requires at least one digit, so "{version: }" is rejected.
    static const QRegularExpression content(QStringLiteral("^\\{version: \\d+\\}$"));
    return content.match(QString::fromUtf8(bytes)).hasMatch();
}

bool beginsModVersionFileContent(const QByteArray &bytes) {
    // head is "{version: ", the content for an empty version without its closing brace.
    const QByteArray head = modVersionFileContent(QString()).chopped(1);
    // No longer than head, so it must be a nonempty prefix of head, as "{vers" is.
    if (bytes.size() <= head.size()) {
        return !bytes.isEmpty() && head.startsWith(bytes);
    }
    const QByteArray number = bytes.mid(head.size());
    // Past head, "{version: 12" and "{version: 12}" pass, while "{version: 1x" and "{version:
    // 12}}" fail.
    return bytes.startsWith(head) &&
           (isModVersionFileContent(bytes) ||
            std::all_of(number.begin(), number.end(), [](char each) { return each >= '0' && each <= '9'; }));
}

} // namespace stelo
