#pragma once

// File operations inside a game folder that never act through a symbolic link leading out of
// it: the game folder belongs to the user, and the mod's names come from a downloaded archive.

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace stelo {

// True when path, with every symbolic link resolved as far as it exists, lies in base or below.
bool isInsideFolder(const QString &base, const QString &path);

// Creates folder and its missing parents, one by one, each only after checking that it stays
// inside base; appends every folder it created to created. True when folder exists as a folder
// inside base afterwards.
bool createFolderInside(const QString &base, const QString &folder, QStringList *created);

// Deletes a file, a link (not its target) or a folder with everything in it, never following a
// link. True when nothing is left at path.
bool removePathNoFollow(const QString &path, QString *error);

// Moves a file or folder, also across file systems (copied without following links, then
// deleted). The target must not exist: what stands there is never replaced, and a failed move
// deletes only what it made. settled runs once to holds all of from and before from is
// deleted, so that a journal can say which of the two is whole; when it fails, the move is taken
// back. A crash may stop a move between any two steps: before settled, from is whole; after it,
// to is.
bool movePath(const QString &from, const QString &to, QString *error, const std::function<bool()> &settled);

// Moves from (see movePath) to the first of candidate(0), candidate(1), ... at which nothing
// stands: each is tried in turn, and what stands at one, also where it came while the move ran,
// is never replaced. The path it went to; nothing, with error set, when the move failed.
std::optional<QString> moveToFreeName(const QString &from, const std::function<QString(int)> &candidate,
                                      QString *error);

// Makes a new folder at the first of candidate(0), candidate(1), ... at which nothing stands:
// what stands at one is never taken for it. The folder made; nothing, with error set, when none
// could be made.
std::optional<QString> makeFreeFolder(const std::function<QString(int)> &candidate, QString *error);

// path with number put before the suffix of its file name: "a/dxgi.2.dll", "a/README.2".
QString numberedName(const QString &path, int number);

// A move made in the steps of movePath, so that the moves of many items are recorded with one
// write: start makes to whole, and once the move is recorded finish deletes from; when it
// cannot be recorded, takeBack undoes it. The crash points are those of movePath.
class StagedMove {
public:
    // Nothing when to could not be made whole; nothing of it is then left at to.
    static std::optional<StagedMove> start(const QString &from, const QString &to, QString *error);

    bool finish(QString *error) const;
    void takeBack() const;

    const QString &from() const { return m_from; }
    const QString &to() const { return m_to; }

private:
    StagedMove(const QString &from, const QString &to, bool renamed)
        : m_from(from)
        , m_to(to)
        , m_renamed(renamed) {}

    QString m_from;
    QString m_to;
    // Renamed in one step; otherwise copied, and from still stands until finish.
    bool m_renamed = false;
};

// The most units a part's name adds to its target's: ".99.part".
inline constexpr int kMostPartSuffixUnits = 8;
// The numbers a part beside one target may have: 0 to 99.
inline constexpr int kPartNumbers = 100;

// "<target>.<number>.part": where a write beside target goes before it is renamed into place.
QString partName(const QString &target, int number);

// The lowest part number for which taken is false; nothing when every one is taken. A writer that
// records its part's name before it writes it picks the number here.
std::optional<int> firstFreePartNumber(const std::function<bool(int number)> &taken);

// The lowest part number whose part nothing stands at beside target, in any case.
std::optional<int> freePartNumber(const QString &target);

// Opens a new file at part for writing; never opens an existing file or a link.
bool openPart(const QString &part, QFile &out);

// Opens a new file beside target (in its folder, a name that nothing uses yet) for writing, so
// that it can be renamed into place once whole; never opens an existing file or a link.
bool openBeside(const QString &target, QFile &out);

// Renames a whole part written beside target (see openBeside) into place, replacing what stands
// at target without writing through it.
bool commitBeside(const QString &part, const QString &target, QString *error);

// What stands beside target under a part's name (see openBeside), in any case: a crash while
// writing leaves parts there, and they are listed for whoever knows which of them are its own.
QStringList partsBeside(const QString &target);

// Deletes a part that a crash left (see partsBeside), logged under tag when it went.
void removeLeftPart(const QString &part, const QString &tag);

// Writes bytes beside path and renames them into place: a link standing at path is replaced,
// never written through, and a failure leaves path as it was.
bool writeFileBeside(const QString &path, const QByteArray &bytes, QString *error);

// Writes bytes into file, open for writing, and commits it only once every byte has reached the
// disk: a full disk may take part of them, or fail only at the flush that the commit runs and
// does not check. Nothing is committed otherwise.
bool commitWhole(QSaveFile &file, const QByteArray &bytes);

// Makes a symbolic link holding text at part (see partName) and renames it into place at path:
// what stands at path (a file or a link, never a folder) is replaced, not written through.
bool placeLinkBeside(const QString &path, const QString &text, const QString &part, QString *error);

// The text a symbolic link at path holds, as it was made; nothing when path is no link.
std::optional<QString> linkText(const QString &path);

// True when something (also a dangling link) stands at path.
bool pathExists(const QString &path);

// Where a move may be stopped by a crash: to is whole (copied or renamed), settled has run, from
// is gone. Tests stop a move there by throwing from the hook; none is set otherwise.
enum class MoveStep { whole, settled, removed };
void setMoveStepHook(std::function<void(MoveStep)> hook);

// Where a write beside its target may be stopped by a crash: the part holds every byte and is
// not renamed yet. Tests stop it there by throwing from the hook; none is set otherwise.
void setPartWrittenHook(std::function<void(const QString &part)> hook);

} // namespace stelo
