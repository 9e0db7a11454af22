#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/mod_placement_fixture.h"
#include "mod/zip_fixture.h"
#include "support/disk_without_birth_times.h"
#include "support/file_bytes.h"
#include "support/overlay_folder.h"
#include "support/qt_printers.h"
#include "utils/file/file_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace stelo {
namespace {

// What the user keeps in the mod folder before the game's first start with the mod.
const QList<std::pair<QString, QByteArray>> kUsersFiles = {
    {QStringLiteral("dxgi.dll"), "user's own dxgi"},
    {QStringLiteral("reshade-shaders/user.fx"), "user's shader"},
    {QStringLiteral("addon/mine.addon"), "user's addon"},
    {QStringLiteral("readme.txt"), "untouched"}};

// The same mod, updated: every file of it has other bytes.
QList<test::ZipEntry> updatedModEntries() {
    QList<test::ZipEntry> entries = test::typicalModEntries();
    for (test::ZipEntry &entry : entries) {
        if (!entry.data.isEmpty()) {
            entry.data += " v2";
        }
    }
    return entries;
}

QList<QByteArray> bothVersionsBytes() {
    return test::fileEntryBytes(test::typicalModEntries() + updatedModEntries());
}

// The user's own copy of the mod's files (the very build of the loader the mod ships) and a file
// of theirs beside it.
QList<std::pair<QString, QByteArray>> ownCopyOfTheModsFiles() {
    QList<std::pair<QString, QByteArray>> ownCopy = {{QStringLiteral("readme.txt"), "untouched"}};
    for (const test::ZipEntry &entry : test::typicalModEntries()) {
        if (!entry.data.isEmpty()) {
            ownCopy.append({entry.name, entry.data});
        }
    }
    return ownCopy;
}

// The files as they stand below an install folder.
QMap<QString, QByteArray> inBin(const QList<std::pair<QString, QByteArray>> &files) {
    QMap<QString, QByteArray> below;
    for (const auto &[name, bytes] : files) {
        below.insert(QStringLiteral("bin/") + name, bytes);
    }
    return below;
}

// The steps that follow the event under test: a start with the mod (placing, then the removal at
// its end), a start in 2D (the removal alone), the clean-up of the next application start, an
// update of the mod's archive.
enum class Step { start, start2D, startUp, update };

struct Order {
    const char *label;
    QList<Step> steps;
};

// The mod's files were placed over the user's own (which went to the stash) when the journal
// stopped matching the disk: the game folder moved, or the journal was damaged or deleted.
class ModLostRecordsTest : public test::ModPlacementFixture {
protected:
    void SetUp() override {
        ModPlacementFixture::SetUp();
        m_root = m_dir.path();
        m_game = m_install;
        m_gameFolder = m_folder;
    }

    // An empty game folder at the first place holding files, the download folder holding only
    // the archive.
    void freshGame(const QList<std::pair<QString, QByteArray>> &files) {
        for (const QString &games : {QStringLiteral("/Games"), QStringLiteral("/Library")}) {
            QDir(m_root + games).removeRecursively();
            QDir(m_root + games + QStringLiteral(".away")).removeRecursively();
        }
        useGameBelow(m_root);
        QDir().mkpath(m_folder);
        for (const auto &[name, bytes] : files) {
            test::writeFileBytes(at(name), bytes);
        }
    }

    // The game in root/Games/Foo as it stands, the download folder holding only the archive.
    void useGameBelow(const QString &root) {
        m_root = root;
        m_install = m_root + QStringLiteral("/Games/Foo");
        m_folder = m_install + QStringLiteral("/bin");
        QDir(m_download).removeRecursively();
        QDir().mkpath(m_download);
        ASSERT_TRUE(test::writeZip(m_download + QStringLiteral("/mod"), test::typicalModEntries()));
        m_game = m_install;
        m_gameFolder = m_folder;
    }

    // The user's files in place and the mod placed over them.
    void placeOverTheUsersFiles() {
        freshGame(kUsersFiles);
        placeWhereTheUsersFilesStand();
    }

    // The mod placed over the user's files where they stand.
    void placeWhereTheUsersFilesStand() {
        ASSERT_TRUE(placeModFiles(job()).isEmpty());
        ASSERT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
        ASSERT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
    }

    // After steps, every byte of the user's is back at its name, nothing went to the recovery
    // folder and nothing of ours is left.
    void expectTheUsersFilesBackAfter(const QList<Step> &steps) {
        for (const Step step : steps) {
            run(step);
        }
        for (const auto &[name, bytes] : kUsersFiles) {
            EXPECT_EQ(test::fileBytes(at(name)), bytes) << name.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModRecoveryName));
        expectTheUsersFilesKeptAndNothingOfOursLeft();
    }

    // The game's folder as it is now, and a placement into it.
    ModPlacementJob currentJob() const {
        ModPlacementJob moved = job();
        moved.targets.first().folder = m_gameFolder;
        moved.targets.first().installPath = m_game;
        return moved;
    }

    void run(Step step) {
        switch (step) {
        case Step::start:
            ASSERT_TRUE(placeModFiles(currentJob()).isEmpty());
            ASSERT_TRUE(generatorModTagFile({m_game}, QStringLiteral("3")).isEmpty());
            EXPECT_TRUE(
                bothVersionsBytes().contains(test::fileBytes(m_gameFolder + QStringLiteral("/dxgi.dll"))));
            EXPECT_TRUE(removePlacedModFiles(m_download, m_gameFolder, m_game));
            break;
        case Step::start2D:
            EXPECT_TRUE(removePlacedModFiles(m_download, m_gameFolder, m_game));
            break;
        case Step::startUp:
            cleanupStalePlacements(QFileInfo(m_download).path(),
                                   [](const PlacedFolder &) { return GameRunState::notRunning; });
            break;
        case Step::update:
            ASSERT_TRUE(test::writeZip(m_download + QStringLiteral("/mod"), updatedModEntries()));
            break;
        }
    }

    // Every byte of the user's is at its name in the game folder or in the recovery folder, and
    // the user's readme never moved; nothing of the mod is left anywhere in a game folder, and
    // no record, stash or journal is left.
    void expectTheUsersFilesKeptAndNothingOfOursLeft(
        const QList<std::pair<QString, QByteArray>> &addedLater = {}) const {
        const QList<QByteArray> recovered =
            test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName).values();
        for (const auto &[name, bytes] : kUsersFiles + addedLater) {
            EXPECT_TRUE(test::fileBytes(m_gameFolder + QLatin1Char('/') + name) == bytes ||
                        recovered.contains(bytes))
                << name.toStdString();
        }
        EXPECT_EQ(test::fileBytes(m_gameFolder + QStringLiteral("/readme.txt")), "untouched");
        for (const QString &games : {QStringLiteral("/Games"), QStringLiteral("/Library")}) {
            const QMap<QString, QByteArray> files = test::filesBelow(m_root + games);
            for (auto file = files.cbegin(); file != files.cend(); ++file) {
                EXPECT_FALSE(bothVersionsBytes().contains(file.value())) << file.key().toStdString();
                EXPECT_NE(file.key().section(QLatin1Char('/'), -1), QStringLiteral("modVersion.st"));
            }
        }
        EXPECT_TRUE(journalGone());
        EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModStashFolder));
    }

    // A start in 2D leaves the user's own copy of the mod's files in a folder no record names and
    // without our version file, a start with the mod stashes them and its end puts them back, also
    // while a record of this game names another folder that is not there.
    void expectTheUsersOwnCopyStays() {
        const QList<std::pair<QString, QByteArray>> ownCopy = ownCopyOfTheModsFiles();
        const Order orders[] = {
            {"a start in 2D", {Step::start2D}},
            {"a start with the mod and its end", {Step::start}},
            {"the application starts, then the game", {Step::startUp, Step::start}},
            {"two starts", {Step::start, Step::start}},
            {"a start in 2D, then one with the mod", {Step::start2D, Step::start}},
            {"the mod is updated, then the game starts", {Step::update, Step::start}},
        };
        for (const bool recordOfAFolderGone : {false, true}) {
            for (const Order &order : orders) {
                SCOPED_TRACE(std::string(order.label) +
                             (recordOfAFolderGone ? ", a record names a deleted folder" : ""));
                if (recordOfAFolderGone) {
                    placeOverTheUsersFiles();
                    const QString recorded = folderIdentityOf(m_folder);
                    ASSERT_TRUE(QDir(m_install).removeRecursively());
                    m_game = m_root + QStringLiteral("/Library/Foo");
                    m_gameFolder = m_game + QStringLiteral("/bin");
                    for (const auto &[name, bytes] : ownCopy) {
                        test::writeFileBytes(m_gameFolder + QLatin1Char('/') + name, bytes);
                    }
                    if (!identityTiesAlone(recorded)) {
                        // Such a disk gives the gone folder's inode number to a new folder at
                        // once, most often to this one: the record names what the new one has.
                        std::optional<ModJournal> journal = loadModJournal(m_download);
                        ASSERT_TRUE(journal && journal->folders.size() == 1);
                        journal->folders.first().identity = folderIdentityOf(m_gameFolder);
                        ASSERT_TRUE(saveModJournal(m_download, *journal));
                    }
                } else {
                    freshGame(ownCopy);
                }

                for (const Step step : order.steps) {
                    run(step);
                }
                EXPECT_EQ(test::filesBelow(m_game), inBin(ownCopy));
                EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModRecoveryName));
                const std::optional<ModJournal> journal = loadModJournal(m_download);
                ASSERT_TRUE(journal);
                EXPECT_EQ(journal->folders.size(), recordOfAFolderGone ? 1 : 0);
            }
        }
    }

    // The folder below which the games lie.
    QString m_root;
    // The game's install folder and its mod folder now.
    QString m_game;
    QString m_gameFolder;
};

// A launcher's "move install folder" (or a moved prefix) while the mod was in: the mod's files
// moved with the game, the record names a folder that is gone. What holds the mod's bytes is the
// mod's, so it never goes to a stash and comes back; the old record's stash goes to the recovery
// folder and the record ends.
TEST_F(ModLostRecordsTest, AGameFolderMovedWhileTheModWasIn) {
    const QList<std::pair<QString, QByteArray>> none;
    const QList<std::pair<QString, QByteArray>> presetAdded = {
        {QStringLiteral("reshade-shaders/Shaders/preset.fx"), "user's preset after the move"}};
    const QString library = QStringLiteral("Library/Foo");
    const QString inCase = QStringLiteral("Games/FOO");
    const struct {
        Order order;
        // Where the game's folder goes, below the temporary folder.
        QString movedTo;
        // What the user puts into the moved folder before the steps.
        QList<std::pair<QString, QByteArray>> afterMove;
    } cases[] = {
        {{"the game starts from its new folder", {Step::start}}, library, none},
        {{"the game starts in 2D from its new folder", {Step::start2D}}, library, none},
        {{"the application starts, then the game", {Step::startUp, Step::start}}, library, none},
        {{"the application starts, then the game in 2D", {Step::startUp, Step::start2D}}, library, none},
        {{"the mod is updated, then the game starts", {Step::update, Step::start}}, library, none},
        {{"the game starts twice", {Step::start, Step::start}}, library, none},
        {{"the user adds a preset to the moved shaders, then the game starts", {Step::start}},
         library,
         presetAdded},
        {{"the user adds a preset to the moved shaders, then a start in 2D", {Step::start2D}},
         library,
         presetAdded},
        {{"renamed in case alone, then the game starts", {Step::start}}, inCase, none},
        {{"renamed in case alone, then the application starts", {Step::startUp}}, inCase, none},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.order.label);
        placeOverTheUsersFiles();
        m_game = m_dir.path() + QLatin1Char('/') + each.movedTo;
        m_gameFolder = m_game + QStringLiteral("/bin");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_game).path()));
        ASSERT_TRUE(QDir().rename(m_install, m_game));
        for (const auto &[name, bytes] : each.afterMove) {
            test::writeFileBytes(m_gameFolder + QLatin1Char('/') + name, bytes);
        }

        for (const Step step : each.order.steps) {
            run(step);
        }
        expectTheUsersFilesKeptAndNothingOfOursLeft(each.afterMove);
        for (const auto &[name, bytes] : each.afterMove) {
            EXPECT_EQ(test::fileBytes(m_gameFolder + QLatin1Char('/') + name), bytes) << "it never left";
        }
        if (each.movedTo == inCase) {
            for (const auto &[name, bytes] : kUsersFiles) {
                EXPECT_EQ(test::fileBytes(m_gameFolder + QLatin1Char('/') + name), bytes)
                    << "Windows takes the folder for the same one: " << name.toStdString();
            }
        }
    }
}

// The journal cannot be read (damaged, or written in a form this version refuses) or the user
// deleted it to get going: it never blocks a placement or a removal, it is kept in the recovery
// folder, and the stash it named goes there too, never wiped by a new stash.
TEST_F(ModLostRecordsTest, AJournalDamagedOrDeletedWhileTheModWasIn) {
    const struct {
        const char *label;
        // Nothing: the journal is deleted.
        std::optional<QByteArray> journal;
    } journals[] = {
        {"a damaged journal", QByteArray(R"({"folders":[{"state":"pla)")},
        {"a journal with climbing items",
         QByteArray(
             R"({"folders":[{"state":"placed","folder":"/x","stash":"displaced/0","items":["../../etc"]}]})")},
        {"a deleted journal", std::nullopt},
    };
    const Order orders[] = {
        {"the game starts again", {Step::start}},
        {"the game starts in 2D", {Step::start2D}},
        {"the application starts, then the game", {Step::startUp, Step::start}},
    };
    for (const auto &journal : journals) {
        for (const auto &order : orders) {
            SCOPED_TRACE(std::string(journal.label) + ", " + order.label);
            placeOverTheUsersFiles();
            const QString journalPath = m_download + QLatin1Char('/') + kModJournalName;
            ASSERT_TRUE(QFile::remove(journalPath));
            if (journal.journal) {
                test::writeFileBytes(journalPath, *journal.journal);
                ASSERT_FALSE(loadModJournal(m_download)) << "this version cannot read it";
            }

            for (const Step step : order.steps) {
                if (step == Step::start2D) {
                    EXPECT_FALSE(removePlacedModFiles(m_download, m_gameFolder, m_game))
                        << "the user's files went to the recovery folder";
                } else {
                    run(step);
                }
            }
            expectTheUsersFilesKeptAndNothingOfOursLeft();
            const QMap<QString, QByteArray> recovered =
                test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName);
            EXPECT_EQ(recovered.values().contains(journal.journal.value_or(QByteArray())),
                      journal.journal.has_value())
                << "the unreadable journal is kept";
        }
    }
}

// The user installed the very build of the loader that the mod ships, in a folder that no record
// of ours names and without our version file: its files are the user's own copy whatever their
// bytes.
TEST_F(ModLostRecordsTest, TheUsersOwnCopyOfTheModsFilesStays) {
    expectTheUsersOwnCopyStays();
}

// The same on a disk without birth times, where the new folder gets the inode number of the gone
// folder a record names: that number alone is no tie.
TEST_F(ModLostRecordsTest, TheUsersOwnCopyStaysOnADiskWithoutBirthTimes) {
    const test::DiskWithoutBirthTimes disk(m_dir.path() + QStringLiteral("/disk.img"),
                                           m_dir.path() + QStringLiteral("/disk"));
    if (!disk.mounted()) {
        GTEST_SKIP() << "no disk without birth times: " << disk.whyNot().toStdString();
    }
    m_root = m_dir.path() + QStringLiteral("/disk");
    expectTheUsersOwnCopyStays();
}

// The game ran when the application ended, so its record stayed; the user uninstalled it,
// installed it again where it was and set it up with their own copy of the mod's files, or an
// uninstall took only the mod's folder (our version file stayed in the install folder) and the
// user set it up with files of their own. The folder at the record's path is another one: it
// stays as the user set it up, and the old install's files of the user's that the record moved
// aside are kept in the recovery folder.
TEST_F(ModLostRecordsTest, AGameReinstalledWhereItsRecordPointsKeepsItsNewSetUp) {
    const struct {
        const char *label;
        // Whether the uninstall took the whole install folder, or only the mod's folder.
        bool wholeInstall;
        QList<std::pair<QString, QByteArray>> setUp;
    } reinstalls[] = {
        {"reinstalled with the user's own copy of the mod's files", true, ownCopyOfTheModsFiles()},
        {"the mod's folder made again with the user's own files",
         false,
         {{QStringLiteral("dxgi.dll"), "user's new dxgi"}, {QStringLiteral("readme.txt"), "untouched"}}},
    };
    const Order orders[] = {
        {"the application starts", {Step::startUp}},
        {"a start in 2D", {Step::start2D}},
        {"a start with the mod and its end", {Step::start}},
        {"the application starts, then the game", {Step::startUp, Step::start}},
    };
    for (const auto &reinstall : reinstalls) {
        for (const Order &order : orders) {
            SCOPED_TRACE(std::string(reinstall.label) + ", " + order.label);
            placeOverTheUsersFiles();
            const QString recorded = folderIdentityOf(m_folder);
            ASSERT_TRUE(QDir(reinstall.wholeInstall ? m_install : m_folder).removeRecursively());
            for (const auto &[name, bytes] : reinstall.setUp) {
                test::writeFileBytes(at(name), bytes);
            }
            ASSERT_NE(folderIdentityOf(m_folder), recorded);

            for (const Step step : order.steps) {
                run(step);
            }
            EXPECT_EQ(test::filesBelow(m_install), inBin(reinstall.setUp));
            const QList<QByteArray> recovered =
                test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName).values();
            for (const auto &[name, bytes] : kUsersFiles) {
                if (name != QStringLiteral("readme.txt")) {
                    EXPECT_TRUE(recovered.contains(bytes)) << name.toStdString();
                }
            }
            EXPECT_TRUE(journalGone());
            EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModStashFolder));
        }
    }
}

// What follows a start with the mod: the game's end, the clean-up of the next application start
// after a crash, a start in 2D, another start with the mod.
const Order kAfterAStart[] = {
    {"the game ends", {Step::start2D}},
    {"the application starts after a crash", {Step::startUp}},
    {"the game starts again", {Step::start}},
    {"the application starts, then the game", {Step::startUp, Step::start}},
};

// The game's folder lies in the lower layer of an overlay (a container's or an image-based
// system's game library): the placing's first write copies it up, with the same inode number and
// a new birth time. It is still the game's own folder while our placing stands in it.
TEST_F(ModLostRecordsTest, TheGamesOwnFolderCopiedUpByAnOverlayIsStillOurs) {
    int mount = 0;
    for (const Order &order : kAfterAStart) {
        SCOPED_TRACE(order.label);
        test::OverlayFolder overlay(m_dir.path() + QStringLiteral("/overlay") + QString::number(mount++));
        for (const auto &[name, bytes] : kUsersFiles) {
            test::writeFileBytes(overlay.lower() + QStringLiteral("/Games/Foo/bin/") + name, bytes);
        }
        if (!overlay.mount()) {
            GTEST_SKIP() << "no overlay here: " << overlay.whyNot().toStdString();
        }
        useGameBelow(overlay.merged());
        const QString lowerIdentity = folderIdentityOf(m_folder);
        ASSERT_TRUE(identityTiesAlone(lowerIdentity));

        placeWhereTheUsersFilesStand();
        const QString copiedUp = folderIdentityOf(m_folder);
        EXPECT_EQ(matchFolderIdentity(lowerIdentity, copiedUp), FolderIdentityMatch::other)
            << "the overlay gave the folder a new birth time";
        EXPECT_EQ(lowerIdentity.section(QLatin1Char(':'), 2, 2), copiedUp.section(QLatin1Char(':'), 2, 2))
            << "and kept its inode number";
        expectTheUsersFilesBackAfter(order.steps);
    }
}

// The same where the folder's identity changes under its record as other file systems change it:
// exFAT and vfat (whenever they load an inode) and CIFS without server inode numbers give the
// folder a new inode number, a disk mounted again may come with a new device number, and an
// overlay's copy-up gives it a new birth time. The record's identity is changed as the disk would
// change the folder's.
TEST_F(ModLostRecordsTest, TheGamesOwnFolderIsKnownWhenItsIdentityChanges) {
    const struct {
        const char *label;
        // The parts of "major:minor:inode:birth" that change.
        QList<int> changed;
    } changes[] = {
        {"a new inode number", {2}},
        {"a new device and inode number", {0, 1, 2}},
        {"a new birth time", {3}},
        {"everything new", {0, 1, 2, 3}},
    };
    for (const auto &change : changes) {
        for (const Order &order : kAfterAStart) {
            SCOPED_TRACE(std::string(change.label) + ", " + order.label);
            freshGame(kUsersFiles);
            if (!identityTiesAlone(folderIdentityOf(m_folder))) {
                GTEST_SKIP() << "the disk of the temporary folder keeps no birth times";
            }
            placeWhereTheUsersFilesStand();
            std::optional<ModJournal> journal = loadModJournal(m_download);
            ASSERT_TRUE(journal && journal->folders.size() == 1);
            QStringList parts = journal->folders.first().identity.split(QLatin1Char(':'));
            for (const int part : change.changed) {
                parts[part] = QStringLiteral("1");
            }
            journal->folders.first().identity = parts.join(QLatin1Char(':'));
            ASSERT_TRUE(saveModJournal(m_download, *journal));

            expectTheUsersFilesBackAfter(order.steps);
        }
    }
}

// The drive the game lies on is not mounted when the application starts (a second disk, a Wine
// drive whose target is an empty mount point): the game's folder cannot be seen, which is not a
// folder that is gone. Its record and stash stay whatever runs meanwhile; once the drive is back,
// the next start puts the user's files back at their names and takes the mod's out.
TEST_F(ModLostRecordsTest, ADriveNotMountedKeepsTheRecordUntilItIsBack) {
    const QString drive = m_dir.path() + QStringLiteral("/Games");
    const QString away = drive + QStringLiteral(".away");
    const Order whileAway[] = {
        {"the application starts", {Step::startUp}},
        {"a start in 2D", {Step::start2D}},
        {"a start with the mod", {Step::start}},
        {"the application starts, then the game in 2D and with the mod",
         {Step::startUp, Step::start2D, Step::start}},
    };
    const Order onceBack[] = {
        {"the application starts", {Step::startUp}},
        {"the game starts", {Step::start}},
        {"the game starts in 2D", {Step::start2D}},
    };
    for (const Order &unseen : whileAway) {
        for (const Order &back : onceBack) {
            SCOPED_TRACE(std::string(unseen.label) + " while the drive is away; once back, " + back.label);
            placeOverTheUsersFiles();
            const QString stashFolder = m_download + QLatin1Char('/') + kModStashFolder;
            const QMap<QString, QByteArray> stash = test::filesBelow(stashFolder);
            ASSERT_EQ(stash.size(), 3);
            ASSERT_TRUE(QDir().rename(drive, away));
            ASSERT_TRUE(QDir().mkpath(drive));

            for (const Step step : unseen.steps) {
                switch (step) {
                case Step::startUp:
                    EXPECT_EQ(
                        cleanupStalePlacements(QFileInfo(m_download).path(),
                                               [](const PlacedFolder &) { return GameRunState::notRunning; })
                            .cleaned,
                        0);
                    break;
                case Step::start2D:
                    EXPECT_FALSE(removePlacedModFiles(m_download, m_gameFolder, m_game));
                    break;
                default:
                    EXPECT_EQ(placeModFiles(currentJob()), QStringList{m_gameFolder});
                    break;
                }
                const std::optional<ModJournal> journal = loadModJournal(m_download);
                ASSERT_TRUE(journal);
                ASSERT_EQ(journal->folders.size(), 1);
                EXPECT_EQ(journal->folders.first().folder, m_folder);
                EXPECT_EQ(test::filesBelow(stashFolder), stash);
                EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModRecoveryName));
            }
            ASSERT_TRUE(QDir().rmdir(drive));
            ASSERT_TRUE(QDir().rename(away, drive));
            for (const Step step : back.steps) {
                run(step);
            }
            for (const auto &[name, bytes] : kUsersFiles) {
                EXPECT_EQ(test::fileBytes(at(name)), bytes) << name.toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModRecoveryName));
            expectTheUsersFilesKeptAndNothingOfOursLeft();
        }
    }
}

struct SeamCrash {};

// A crash stops a start right after one of the user's items went into the stash, before the
// journal says so; then something is written at its name (the user puts a backup back, the game
// writes it anew). The next settle loses neither: one stays at the name, the other is kept in the
// recovery folder. Also with the download folder on another disk, where the move is a copy.
TEST_F(ModLostRecordsTest, ACrashBetweenAMoveAsideAndItsRecordLosesNeitherCopy) {
    const struct {
        const char *label;
        // Which move of the placing the crash stops: dxgi.dll, reshade-shaders, addon.
        int move;
        QString name;
        QByteArray bytes;
    } writes[] = {
        {"the user puts a backup of the loader back", 0, QStringLiteral("dxgi.dll"), "user's older dxgi"},
        {"the game writes its shader anew", 1, QStringLiteral("reshade-shaders/user.fx"), "game's shader"},
    };
    const Order orders[] = {
        {"the application starts", {Step::startUp}},
        {"the game starts", {Step::start}},
        {"the game starts in 2D", {Step::start2D}},
    };
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/stelo-seam-XXXXXX"));
    QStringList downloads{m_download};
    if (otherDisk.isValid() && onOtherDisk(otherDisk.path())) {
        downloads.append(otherDisk.path() + QStringLiteral("/mod_7"));
    }
    for (const QString &download : downloads) {
        m_download = download;
        for (const auto &written : writes) {
            for (const Order &order : orders) {
                SCOPED_TRACE(std::string(written.label) + ", then " + order.label + ", download folder " +
                             download.toStdString());
                freshGame(kUsersFiles);
                int wholeCopies = 0;
                setMoveStepHook([&wholeCopies, &written](MoveStep step) {
                    if (step == MoveStep::whole && wholeCopies++ == written.move) {
                        throw SeamCrash{};
                    }
                });
                bool crashed = false;
                try {
                    placeModFiles(currentJob());
                } catch (const SeamCrash &) {
                    crashed = true;
                }
                setMoveStepHook({});
                ASSERT_TRUE(crashed);
                test::writeFileBytes(at(written.name), written.bytes);

                for (const Step step : order.steps) {
                    run(step);
                }
                expectTheUsersFilesKeptAndNothingOfOursLeft({{written.name, written.bytes}});
            }
        }
    }
}

// A stash left on disk that no record names is never written into: a new stash takes the next
// free name.
TEST_F(ModLostRecordsTest, ANewStashTakesANameFreeOnDisk) {
    ModJournal journal;
    EXPECT_EQ(journal.freeStash(m_download), kModStashFolder + QStringLiteral("/0"));
    test::writeFileBytes(m_download + QLatin1Char('/') + kModStashFolder + QStringLiteral("/0/dxgi.dll"),
                         "user's own dxgi");
    EXPECT_EQ(journal.freeStash(m_download), kModStashFolder + QStringLiteral("/1"));
    journal.folders.append(PlacedFolder());
    journal.folders.first().stash = kModStashFolder + QStringLiteral("/1");
    EXPECT_EQ(journal.freeStash(m_download), kModStashFolder + QStringLiteral("/2"));
}

} // namespace
} // namespace stelo
