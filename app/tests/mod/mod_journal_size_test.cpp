#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/mod_placement_fixture.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/resource_use.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

namespace stelo {
namespace {

using ModJournalSizeTest = test::ModPlacementFixture;

// An ordinary large mod: the loader and thousands of shaders with names of a usual length.
QList<test::ZipEntry> largeModEntries(int shaders) {
    QList<test::ZipEntry> entries{{QStringLiteral("dxgi.dll"), QByteArray("MZ mod loader")}};
    for (int index = 0; index < shaders; ++index) {
        entries.append(
            {QStringLiteral("reshade-shaders/Shaders/Collection/effect_%1_colour_grade.fx").arg(index),
             "effect " + QByteArray::number(index)});
    }
    return entries;
}

QByteArray journalBytes(const QString &downloadDir) {
    return test::fileBytes(downloadDir + QLatin1Char('/') + kModJournalName);
}

// A mod of 8,000 files placed into the mod folders of three installs of one game: the journal is
// read back at each step, and each removal takes the mod out of its folder and puts the folder's
// own loader back at its name, with nothing sent to the recovery folder.
TEST_F(ModJournalSizeTest, AModOfThousandsOfFilesInThreeFoldersComesOutWhole) {
    useArchive(largeModEntries(8000));
    ModPlacementJob placing = job();
    placing.targets.clear();
    QStringList installs;
    for (const QString &game : {QStringLiteral("Foo"), QStringLiteral("Bar"), QStringLiteral("Baz")}) {
        installs.append(m_dir.path() + QStringLiteral("/Games/") + game);
        placing.targets.append(
            {installs.last() + QStringLiteral("/bin"), installs.last(), game + QStringLiteral(".exe")});
        test::writeFileBytes(installs.last() + QStringLiteral("/bin/dxgi.dll"),
                             "own dxgi of " + game.toUtf8());
    }

    ASSERT_EQ(placeModFiles(placing), QStringList());
    const std::optional<ModJournal> journal = loadModJournal(m_download);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->folders.size(), 3);
    for (const QString &install : installs) {
        EXPECT_EQ(test::fileBytes(install + QStringLiteral("/bin/dxgi.dll")), "MZ mod loader");
    }

    for (const QString &install : installs) {
        EXPECT_TRUE(removePlacedModFiles(m_download, install + QStringLiteral("/bin"), install));
        const QByteArray game = QFileInfo(install).fileName().toUtf8();
        EXPECT_EQ(test::filesBelow(install),
                  (QMap<QString, QByteArray>{{QStringLiteral("bin/dxgi.dll"), "own dxgi of " + game}}));
    }
    EXPECT_TRUE(journalGone());
    EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModRecoveryName));
}

// A record of this game still in (its game runs in another folder) leaves too little room for a
// placing of thousands of other files: the placing is refused before anything moves, and the
// journal stays as it was.
TEST_F(ModJournalSizeTest, APlacingThatWouldOutgrowTheJournalIsRefusedBeforeAnythingMoves) {
    useArchive(largeModEntries(8000));
    const QString other = m_dir.path() + QStringLiteral("/Games/Other/bin");
    QDir().mkpath(other);
    PlacedFolder running;
    running.state = PlacedFolder::State::placed;
    running.folder = other;
    running.stash = kModStashFolder + QStringLiteral("/0");
    for (int index = 0; index < 26000; ++index) {
        running.placedFiles.append(
            {QStringLiteral("reshade-shaders/Shaders/Older/effect_%1_colour_grade.fx").arg(index),
             QString(64, QLatin1Char('a' + index % 6))});
    }
    ASSERT_TRUE(saveModJournal(m_download, ModJournal{{running}}));
    const QByteArray before = journalBytes(m_download);
    test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");

    EXPECT_EQ(placeModFiles(job()), QStringList{m_folder});
    EXPECT_EQ(folderListing().size(), 1) << "only the user's loader";
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
    EXPECT_EQ(journalBytes(m_download), before);
    EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModStashFolder));
}

// A journal in the earlier form, each record with its own list of placed files: the lists are
// read, so our unchanged files go and a placed file the user changed while the game ran is kept
// in the recovery folder.
TEST_F(ModJournalSizeTest, AJournalWithAListInEachRecordIsStillRead) {
    ASSERT_TRUE(placeModFiles(job()).isEmpty());
    const QString path = m_download + QLatin1Char('/') + kModJournalName;
    QJsonObject document = QJsonDocument::fromJson(journalBytes(m_download)).object();
    const QJsonArray lists = document.take(QStringLiteral("fileLists")).toArray();
    QJsonArray folders;
    for (const QJsonValue &value : document.value(QStringLiteral("folders")).toArray()) {
        QJsonObject record = value.toObject();
        QJsonArray files;
        for (const QJsonValue &file : lists.at(record.take(QStringLiteral("fileList")).toInt()).toArray()) {
            files.append(QJsonObject{{QStringLiteral("name"), file.toArray().at(0)},
                                     {QStringLiteral("sha256"), file.toArray().at(1)}});
        }
        record.insert(QStringLiteral("placedFiles"), files);
        folders.append(record);
    }
    document.insert(QStringLiteral("folders"), folders);
    test::writeFileBytes(path, QJsonDocument(document).toJson());
    test::writeFileBytes(at(QStringLiteral("reshade-shaders/Shaders/depth.fx")), "user's depth edit");

    EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
    EXPECT_EQ(folderListing(), QStringList());
    EXPECT_EQ(test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName),
              (QMap<QString, QByteArray>{
                  {QStringLiteral("latest/reshade-shaders/Shaders/depth.fx"), "user's depth edit"}}));
}

// The archive's loader and count files at names where the user has files of their own, and the
// user's files as they stand before the game starts.
struct UsersFilesUnderTheMod {
    QList<test::ZipEntry> entries{{QStringLiteral("dxgi.dll"), QByteArray("MZ mod loader")}};
    QMap<QString, QByteArray> users{{QStringLiteral("dxgi.dll"), "user's own dxgi"},
                                    {QStringLiteral("readme.txt"), "untouched"}};

    explicit UsersFilesUnderTheMod(int count) {
        for (int index = 0; index < count; ++index) {
            const QString name = QStringLiteral("data/u%1.txt").arg(index);
            entries.append({name, "mod bytes " + QByteArray::number(index)});
            users.insert(name, "user's file " + QByteArray::number(index));
        }
    }
};

// Thousands of the user's files at the archive's names go aside and come back whole; moving
// 2,000 costs about four times what moving 500 does, where writing the journal after each file
// cost eleven to fifteen. Each is the better of two runs; under AddressSanitizer, whose allocator
// slows as the heap grows, about six to nine.
TEST_F(ModJournalSizeTest, MovingTheUsersFilesAsideAndBackGrowsWithTheirNumber) {
    const auto placeAndRemove = [this](int count) {
        const UsersFilesUnderTheMod mod(count);
        useArchive(mod.entries);
        const auto usersFilesInPlace = [&] {
            QDir(m_folder).removeRecursively();
            for (auto file = mod.users.cbegin(); file != mod.users.cend(); ++file) {
                test::writeFileBytes(at(file.key()), file.value());
            }
        };
        const auto spent = test::fastestCpuTime(
            usersFilesInPlace,
            [&] {
                EXPECT_TRUE(placeModFiles(job()).isEmpty());
                EXPECT_EQ(test::fileBytes(at(mod.entries.last().name)), mod.entries.last().data);
                EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
            },
            2);
        EXPECT_EQ(test::filesBelow(m_folder), mod.users);
        EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModRecoveryName));
        EXPECT_TRUE(journalGone());
        return std::chrono::duration<double>(spent).count();
    };
    const double small = placeAndRemove(500);
    const double large = placeAndRemove(2000);
    std::printf("moving 500 of the user's files aside and back %.3f s, 2,000 %.3f s of processor time\n",
                small, large);
    EXPECT_LT(large / small, test::kAddressSanitizer ? 12.0 : 8.0);
}

struct BatchCrash {};

// A crash at any step of moving the user's files, aside or back, where the journal records a batch
// of moves at once: the next start-up puts every user byte back at its name and leaves nothing of
// the mod, with nothing taken for the user's newer file. Also with the download folder on another
// disk, where each move is a copy and its original goes only once the batch is recorded.
TEST_F(ModJournalSizeTest, ACrashAtAnyStepOfABatchOfMovesLosesNothing) {
    // Eighteen items: two moves to a batch.
    const UsersFilesUnderTheMod mod(17);
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/stelo-batch-XXXXXX"));
    QStringList downloads{m_download};
    if (otherDisk.isValid() && onOtherDisk(otherDisk.path())) {
        downloads.append(otherDisk.path() + QStringLiteral("/mod_7"));
    } else {
        std::printf("no second disk at /dev/shm: moves by copy are not tried\n");
    }
    // Each move passes three steps; the first batches, a step inside a batch and the last move.
    const QList<int> crashSteps{0, 1, 2, 3, 4, 5, 6, 53};
    for (const QString &download : downloads) {
        m_download = download;
        for (const bool aside : {true, false}) {
            for (const int crashStep : crashSteps) {
                SCOPED_TRACE(QStringLiteral("%1, crash at step %2, download folder %3")
                                 .arg(aside ? QStringLiteral("aside") : QStringLiteral("back"))
                                 .arg(crashStep)
                                 .arg(download)
                                 .toStdString());
                QDir(m_folder).removeRecursively();
                QDir(m_download).removeRecursively();
                QDir().mkpath(m_download);
                useArchive(mod.entries);
                for (auto file = mod.users.cbegin(); file != mod.users.cend(); ++file) {
                    test::writeFileBytes(at(file.key()), file.value());
                }
                if (!aside) {
                    ASSERT_TRUE(placeModFiles(job()).isEmpty());
                }
                int steps = 0;
                setMoveStepHook([&steps, crashStep](MoveStep) {
                    if (steps++ == crashStep) {
                        throw BatchCrash{};
                    }
                });
                bool crashed = false;
                try {
                    if (aside) {
                        placeModFiles(job());
                    } else {
                        removePlacedModFiles(m_download, m_folder, m_install);
                    }
                } catch (const BatchCrash &) {
                    crashed = true;
                }
                setMoveStepHook({});
                ASSERT_TRUE(crashed);

                cleanupStalePlacements(QFileInfo(m_download).path(),
                                       [](const PlacedFolder &) { return GameRunState::notRunning; });
                EXPECT_EQ(test::filesBelow(m_folder), mod.users);
                EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModRecoveryName));
                EXPECT_TRUE(journalGone());
            }
        }
    }
}

// A placing the journal could hold once placed but not while its items move (the record's state
// is longer then, and it names its parts) is refused before anything moves: around the boundary, each padding
// of another game folder's record either places and takes out whole, or moves nothing at all.
TEST_F(ModJournalSizeTest, APlacingIsRefusedBeforeAnythingMovesWhereAnyJournalItWritesWouldNotFit) {
    constexpr qsizetype kJournalLimit = 4 * 1024 * 1024;
    const QString other = m_dir.path() + QStringLiteral("/Games/Other/bin");
    QDir().mkpath(other);
    const auto otherRecord = [&other](qsizetype padding) {
        PlacedFolder running;
        running.state = PlacedFolder::State::placed;
        running.folder = other;
        running.stash = kModStashFolder + QStringLiteral("/0");
        running.exeName = QString(padding, QLatin1Char('x'));
        return ModJournal{{running}};
    };
    const QByteArray own = "user's own dxgi";
    constexpr qsizetype kFirstPadding = 1000;
    ASSERT_TRUE(saveModJournal(m_download, otherRecord(kFirstPadding)));
    test::writeFileBytes(at(QStringLiteral("dxgi.dll")), own);
    ASSERT_TRUE(placeModFiles(job()).isEmpty());
    // The padding at which the journal, once placed, is exactly as long as it may be.
    const qsizetype fullPadding = kFirstPadding + kJournalLimit - journalBytes(m_download).size();
    ASSERT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));

    QList<qsizetype> refused;
    for (qsizetype padding = fullPadding - 16; padding <= fullPadding + 1; ++padding) {
        SCOPED_TRACE(padding - fullPadding);
        ASSERT_TRUE(saveModJournal(m_download, otherRecord(padding)));
        const QByteArray before = journalBytes(m_download);
        int moves = 0;
        setMoveStepHook([&moves](MoveStep) { ++moves; });
        const QStringList failed = placeModFiles(job());
        setMoveStepHook({});
        if (failed.isEmpty()) {
            EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
            EXPECT_TRUE(loadModJournal(m_download));
            EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
        } else {
            refused.append(padding - fullPadding);
            EXPECT_EQ(moves, 0);
            EXPECT_EQ(journalBytes(m_download), before);
        }
        EXPECT_EQ(test::filesBelow(m_folder), (QMap<QString, QByteArray>{{QStringLiteral("dxgi.dll"), own}}));
        EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModRecoveryName));
    }
    // "displacing" is four bytes longer than "placed", and the number of the parts, recorded until
    // the files are in, takes ten more (',"parts":0').
    EXPECT_EQ(refused, (QList<qsizetype>{-13, -12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 1}));
}

} // namespace
} // namespace stelo
