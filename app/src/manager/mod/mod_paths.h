#pragma once

// Where a game's mod lives: its download folder in our own data folder, and the folder inside
// the game that the archive is unpacked into.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace stelo {

inline const QString kModArchiveName = QStringLiteral("mod");
inline const QString kModArchiveTmpName = QStringLiteral("mod.tmp");
inline const QString kModVersionFileName = QStringLiteral("modVersion.st");

// "mod_<gameId>", the download folder's name below the own data folder.
QString modFolderName(qint64 gameId);
// The game's mod download folder and its archive.
QString modDownloadDir(qint64 gameId);
QString modArchivePath(qint64 gameId);

// The mod folder in the game: installPath followed by modRelativePath without its first
// "/"-separated segment, each folder matched in its case on disk. "" when there is none (no
// install path or no relative path); nothing when the rest would leave the install folder.
std::optional<QString> modPathIn(const std::optional<QString> &installPath,
                                 const std::optional<QString> &modRelativePath);

// Names relative to a mod folder, kept so that asking whether a name is one of them or lies below
// one costs what the name's folders cost, not what the names do: a placing asks it for every
// entry of an archive against every user's file it moves.
class ItemNames {
public:
    explicit ItemNames(const QStringList &items);

    // Compared as Windows compares names.
    bool holdsAtOrAbove(const QString &name) const;

private:
    QSet<QString> m_folded;
};

// Whether name, relative to a mod folder, is one of items or lies below one, compared as Windows
// compares names.
bool isAtOrBelowAny(const QString &name, const QStringList &items);

// "{version: N}", no line end.
QByteArray modVersionFileContent(const QString &versionText);

// Whether bytes are what modVersionFileContent writes for some version number.
bool isModVersionFileContent(const QByteArray &bytes);

// Whether bytes, one at least, begin what modVersionFileContent writes for some version number:
// that file whole, or a write of it cut short.
bool beginsModVersionFileContent(const QByteArray &bytes);

} // namespace stelo
