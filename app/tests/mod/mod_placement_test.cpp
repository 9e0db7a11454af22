#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_removal.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/mod_placement_fixture.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace stelo {
namespace {

GameRunState notRunning(const PlacedFolder &) {
    return GameRunState::notRunning;
}

using ModPlacementTest = test::ModPlacementFixture;

TEST_F(ModPlacementTest, RemovalDeletesTheFiveItems) {
    ASSERT_TRUE(placeModFiles(job()).isEmpty());
    test::writeFileBytes(at(QStringLiteral("dxgi.dll.bak")), "bak");
    ASSERT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
    EXPECT_EQ(test::fileBytes(m_install + QStringLiteral("/modVersion.st")), "{version: 3}");

    EXPECT_TRUE(removeModFile(m_folder));
    EXPECT_TRUE(removeModVersionFile(m_install));
    for (const char *name : {"dxgi.dll", "dxgi.dll.bak", "reshade-shaders", "addon"}) {
        EXPECT_FALSE(QFileInfo::exists(at(QString::fromUtf8(name)))) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(m_install + QStringLiteral("/modVersion.st")));
    EXPECT_TRUE(removeModFile(m_folder)) << "nothing left to remove is no error";
    EXPECT_TRUE(removeModFile(QString()));
    EXPECT_TRUE(removeModVersionFile(QString()));
}

TEST_F(ModPlacementTest, RemovalStopsAtTheFirstError) {
    ASSERT_TRUE(placeModFiles(job()).isEmpty());
    QFile::remove(at(QStringLiteral("dxgi.dll")));
    test::writeFileBytes(at(QStringLiteral("dxgi.dll/inner.txt")), "a folder where the dll was");
    test::writeFileBytes(at(QStringLiteral("dxgi.dll.bak")), "bak");

    EXPECT_FALSE(removeModFile(m_folder));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("dxgi.dll/inner.txt"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("dxgi.dll.bak"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("reshade-shaders"))));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("addon"))));

    QDir().mkpath(m_install + QStringLiteral("/modVersion.st/x"));
    EXPECT_FALSE(removeModVersionFile(m_install));
}

TEST_F(ModPlacementTest, RecursiveDeleteNeverFollowsLinks) {
    const QString outside = m_dir.path() + QStringLiteral("/keep");
    test::writeFileBytes(outside + QStringLiteral("/precious.txt"), "keep me");
    QDir().mkpath(at(QStringLiteral("addon")));
    ASSERT_TRUE(QFile::link(outside, at(QStringLiteral("reshade-shaders"))));
    ASSERT_TRUE(QFile::link(outside, at(QStringLiteral("addon/inner"))));

    EXPECT_TRUE(removeModFile(m_folder));
    EXPECT_EQ(test::fileBytes(outside + QStringLiteral("/precious.txt")), "keep me");
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("addon"))));
}

TEST_F(ModPlacementTest, UserFilesSurvivePlaceAndRemove) {
    test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
    test::writeFileBytes(at(QStringLiteral("reshade-shaders/user.fx")), "user's shader");
    test::writeFileBytes(at(QStringLiteral("readme.txt")), "untouched");

    ASSERT_TRUE(placeModFiles(job()).isEmpty());
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("reshade-shaders/user.fx"))));
    const std::optional<ModJournal> journal = loadModJournal(m_download);
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->folders.size(), 1);
    EXPECT_EQ(journal->folders.first().state, PlacedFolder::State::placed);
    EXPECT_EQ(journal->folders.first().items,
              (QStringList{QStringLiteral("dxgi.dll"), QStringLiteral("reshade-shaders")}));

    ASSERT_TRUE(placeModFiles(job()).isEmpty()) << "a second start finds our own files";
    EXPECT_TRUE(generatorModTagFile({m_install}, QStringLiteral("2")).isEmpty());

    EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("reshade-shaders/user.fx"))), "user's shader");
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("reshade-shaders/Shaders"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("addon"))));
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("readme.txt"))), "untouched");
    EXPECT_FALSE(QFileInfo::exists(m_install + QStringLiteral("/modVersion.st")));
    EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModJournalName));
}

TEST_F(ModPlacementTest, WithoutPlacingTheUsersFilesAreNotOurs) {
    test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
    test::writeFileBytes(m_install + QStringLiteral("/modVersion.st"), "{version: 1}");
    EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
    EXPECT_FALSE(QFileInfo::exists(m_install + QStringLiteral("/modVersion.st")));
}

TEST_F(ModPlacementTest, StartUpCleansAPlacementLeftByACrash) {
    test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
    ASSERT_TRUE(placeModFiles(job()).isEmpty());
    ASSERT_TRUE(generatorModTagFile({m_install}, QStringLiteral("1")).isEmpty());
    const QString ownData = QFileInfo(m_download).path();

    EXPECT_EQ(cleanupStalePlacements(ownData,
                                     [](const PlacedFolder &record) {
                                         return record.exeName == QLatin1String("Foo.exe")
                                                    ? GameRunState::running
                                                    : GameRunState::notRunning;
                                     })
                  .cleaned,
              0)
        << "a running game keeps its files";
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");

    EXPECT_EQ(cleanupStalePlacements(ownData, notRunning).cleaned, 1);
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("addon"))));
    EXPECT_FALSE(QFileInfo::exists(m_install + QStringLiteral("/modVersion.st")));
    EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModJournalName));
}

TEST_F(ModPlacementTest, StartUpPutsBackFilesOfAnInterruptedMoveAside) {
    test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
    test::writeFileBytes(at(QStringLiteral("addon/mine.addon")), "user's addon");
    ModJournal journal;
    journal.folders.append({PlacedFolder::State::displacing,
                            m_folder,
                            m_install,
                            QString(),
                            QStringLiteral("displaced/0"),
                            {QStringLiteral("dxgi.dll"), QStringLiteral("addon")},
                            {}});
    ASSERT_TRUE(saveModJournal(m_download, journal));
    test::writeFileBytes(m_download + QStringLiteral("/displaced/0/dxgi.dll"), "user's own dxgi");
    QFile::remove(at(QStringLiteral("dxgi.dll")));

    EXPECT_EQ(cleanupStalePlacements(QFileInfo(m_download).path(), notRunning).cleaned, 1);
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("addon/mine.addon"))), "user's addon");
}

TEST_F(ModPlacementTest, AJournalWithoutWholeCopyRecordsStillPutsTheUsersFilesBack) {
    QList<test::ZipEntry> entries = test::typicalModEntries();
    entries.append({QStringLiteral("sub/x.ini"), "mod ini"});
    ASSERT_TRUE(test::writeZip(m_download + QStringLiteral("/mod"), entries));
    test::writeFileBytes(at(QStringLiteral("sub/x.ini")), "user's ini");
    ASSERT_TRUE(placeModFiles(job()).isEmpty());
    QFile file(m_download + QLatin1Char('/') + kModJournalName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"folders":[{"state":"placed","folder":"%1","installPath":"%2",)"
                              R"("exeName":"","stash":"displaced/0","items":["sub/x.ini"]}]})")
                   .arg(m_folder, m_install)
                   .toUtf8());
    file.close();

    EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("sub/x.ini"))), "user's ini");
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("dxgi.dll"))))
        << "such a journal knows the mod's names only";
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("addon"))));
}

TEST_F(ModPlacementTest, VersionFileFailsForAMissingInstallFolder) {
    const QString missing = m_dir.path() + QStringLiteral("/gone");
    EXPECT_EQ(generatorModTagFile({m_install, missing}, QStringLiteral("5")), QSet<QString>{missing});
    EXPECT_EQ(test::fileBytes(m_install + QStringLiteral("/modVersion.st")), "{version: 5}");
}

// Names on disk differ in case from the archive's: placing finds the user's files under their own
// names, and the removal takes out what the archive placed under any case.
TEST_F(ModPlacementTest, WindowsNamesMatchInAnyCase) {
    useArchive({{QStringLiteral("DXGI.dll"), "MZ mod loader"},
                {QStringLiteral("ReShade-Shaders/"), {}},
                {QStringLiteral("ReShade-Shaders/Shaders/depth.fx"), "float4 depth;"},
                {QStringLiteral("Addon/x.addon"), "addon bytes"}});
    const struct {
        const char *label;
        QList<std::pair<QString, QByteArray>> userFiles;
    } cases[] = {
        {"nothing of the user's", {}},
        {"the user's files in lower case",
         {{QStringLiteral("dxgi.dll"), "user's own dxgi"},
          {QStringLiteral("reshade-shaders/user.fx"), "user's shader"}}},
    };
    for (const auto &each : cases) {
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        for (const auto &[name, bytes] : each.userFiles) {
            test::writeFileBytes(at(name), bytes);
        }
        const QStringList before = folderListing();

        ASSERT_TRUE(placeModFiles(job()).isEmpty()) << each.label;
        const QStringList placed = folderListing();
        EXPECT_EQ(placed
                      .filter(QRegularExpression(QStringLiteral("^dxgi\\.dll$"),
                                                 QRegularExpression::CaseInsensitiveOption))
                      .size(),
                  1)
            << each.label << ": " << placed.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(placed
                      .filter(QRegularExpression(QStringLiteral("^reshade-shaders$"),
                                                 QRegularExpression::CaseInsensitiveOption))
                      .size(),
                  1)
            << each.label;

        EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install)) << each.label;
        EXPECT_EQ(folderListing(), before) << each.label;
        for (const auto &[name, bytes] : each.userFiles) {
            EXPECT_EQ(test::fileBytes(at(name)), bytes) << each.label;
        }
        EXPECT_TRUE(journalGone());
    }
}

// A folder link inside the mod folder that leads out, in any case of its name: the archive's
// entry below it is refused before anything in the folder is moved or written.
TEST_F(ModPlacementTest, AnEntryThroughALinkLeadingOutIsRefusedBeforeAnythingIsTouched) {
    const QString outside = m_dir.path() + QStringLiteral("/elsewhere");
    test::writeFileBytes(outside + QStringLiteral("/x.dll"), "outside precious");
    useArchive({{QStringLiteral("dxgi.dll"), "MZ mod loader"}, {QStringLiteral("plugins/x.dll"), "mod x"}});
    for (const QString &linkName : {QStringLiteral("plugins"), QStringLiteral("Plugins")}) {
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
        ASSERT_TRUE(QFile::link(outside, at(linkName)));

        EXPECT_EQ(placeModFiles(job()), QStringList{m_folder}) << linkName.toStdString();
        EXPECT_EQ(test::fileBytes(outside + QStringLiteral("/x.dll")), "outside precious");
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("x.dll")});
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
        EXPECT_EQ(folderListing(), (QStringList{QStringLiteral("dxgi.dll"), linkName}));
        EXPECT_TRUE(journalGone());
    }
}

// A folder that became a link leading out after placing: putting the user's file back refuses to
// delete or write through it, and keeps the user's file in the record for a later try.
TEST_F(ModPlacementTest, RestoringNeverActsThroughALinkLeadingOut) {
    QList<test::ZipEntry> entries = test::typicalModEntries();
    entries.append({QStringLiteral("sub/x.ini"), "mod ini"});
    useArchive(entries);
    test::writeFileBytes(at(QStringLiteral("sub/x.ini")), "user's ini");
    ASSERT_TRUE(placeModFiles(job()).isEmpty());
    ASSERT_EQ(test::fileBytes(at(QStringLiteral("sub/x.ini"))), "mod ini");

    const QString outside = m_dir.path() + QStringLiteral("/elsewhere");
    test::writeFileBytes(outside + QStringLiteral("/x.ini"), "outside precious");
    ASSERT_TRUE(QDir(at(QStringLiteral("sub"))).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, at(QStringLiteral("sub"))));

    EXPECT_FALSE(removePlacedModFiles(m_download, m_folder, m_install));
    EXPECT_EQ(test::fileBytes(outside + QStringLiteral("/x.ini")), "outside precious");
    const std::optional<ModJournal> journal = loadModJournal(m_download);
    ASSERT_TRUE(journal && journal->folders.size() == 1);
    EXPECT_EQ(test::fileBytes(m_download + QLatin1Char('/') + journal->folders.first().stash +
                              QStringLiteral("/sub/x.ini")),
              "user's ini");
}

// A large loader DLL that compresses, so that an error can stop it part way.
QByteArray largeLoader() {
    QByteArray bytes("MZ");
    for (int line = 0; bytes.size() < 2 * 1024 * 1024; ++line) {
        bytes += "loader line " + QByteArray::number(line * 7919 % 100003) + " of a compressible body\n";
    }
    return bytes;
}

// Files larger than limit cannot be written by this process while it lives (EFBIG), as on a full
// disk; the signal that would end the process is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{limit, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

// A read error of the archive or a write error part way through an entry: the folder fails, no
// part of a file is left, nothing this placing wrote stays and the user's file is back.
TEST_F(ModPlacementTest, AFailurePartWayLeavesTheFolderAsTheUserLeftIt) {
    const QByteArray loader = largeLoader();
    for (const bool readError : {true, false}) {
        const char *label = readError ? "read error" : "write error";
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
        useArchive({{QStringLiteral("addon/x.addon"), "addon bytes"}, {QStringLiteral("dxgi.dll"), loader}});
        if (readError) {
            QFile file(m_download + QStringLiteral("/mod"));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            for (qsizetype i = bytes.size() * 6 / 10; i < bytes.size() * 8 / 10; i += 7) {
                bytes[i] = static_cast<char>(0xFF);
            }
            file.seek(0);
            file.write(bytes);
        }

        QStringList failed;
        {
            const FileSizeLimit limit(readError ? RLIM_INFINITY : 1024 * 1024);
            failed = placeModFiles(job());
        }
        EXPECT_EQ(failed, QStringList{m_folder}) << label;
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi") << label;
        EXPECT_EQ(folderListing(), QStringList{QStringLiteral("dxgi.dll")}) << label;
        EXPECT_TRUE(journalGone()) << label;
        EXPECT_EQ(QFileInfo::exists(m_download + QStringLiteral("/mod")), !readError)
            << label << ": an unreadable archive is deleted, a good one kept";
    }
}

struct Crash {};

// The user's files moved to and from a download folder on another file system (a copy, then a
// delete), stopped by a crash after every step of every move: the next start, or the clean-up at
// start-up, settles the journal, our files leave and the user's are back whole.
TEST_F(ModPlacementTest, ACrashAtAnyStepOfACrossDiskMoveSettles) {
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/stelo-move-XXXXXX"));
    ASSERT_TRUE(otherDisk.isValid());
    struct stat gameDisk {};
    struct stat downloadDisk {};
    ASSERT_EQ(stat(m_folder.toUtf8().constData(), &gameDisk), 0);
    ASSERT_EQ(stat(otherDisk.path().toUtf8().constData(), &downloadDisk), 0);
    if (gameDisk.st_dev == downloadDisk.st_dev) {
        GTEST_SKIP() << "/dev/shm is on the same file system as the temporary folder";
    }
    const QString ownData = otherDisk.path();
    const QString download = ownData + QStringLiteral("/mod_7");
    ModPlacementJob crossJob = job();
    crossJob.downloadDir = download;
    crossJob.archive = download + QStringLiteral("/mod");
    QList<test::ZipEntry> entries = test::typicalModEntries();
    entries.append({QStringLiteral("sub/x.ini"), "mod ini"});
    QDir().mkpath(download);
    ASSERT_TRUE(test::writeZip(crossJob.archive, entries));
    const QList<std::pair<QString, QByteArray>> userFiles = {
        {QStringLiteral("dxgi.dll"), "user's own dxgi"},
        {QStringLiteral("reshade-shaders/user.fx"), "user's shader"},
        {QStringLiteral("sub/x.ini"), "user's ini"}};

    int crashes = 0;
    for (const bool removing : {false, true}) {
        for (const bool atStartUp : {true, false}) {
            for (int crashAt = 0;; ++crashAt) {
                const std::string where =
                    std::string(removing ? "removing" : "placing") +
                    (atStartUp ? ", settled at start-up" : ", settled by the next start") +
                    ", crash after step " + std::to_string(crashAt);
                QDir(m_folder).removeRecursively();
                QDir().mkpath(m_folder);
                for (const auto &[name, bytes] : userFiles) {
                    test::writeFileBytes(at(name), bytes);
                }
                if (removing) {
                    ASSERT_TRUE(placeModFiles(crossJob).isEmpty()) << where;
                }
                int step = 0;
                bool crashed = false;
                setMoveStepHook([&step, crashAt](MoveStep) {
                    if (step++ == crashAt) {
                        throw Crash{};
                    }
                });
                try {
                    if (removing) {
                        removePlacedModFiles(download, m_folder, m_install);
                    } else {
                        placeModFiles(crossJob);
                    }
                } catch (const Crash &) {
                    crashed = true;
                }
                setMoveStepHook({});
                if (!crashed) {
                    EXPECT_EQ(crashAt, 9) << where << ": three items, three steps each";
                    ASSERT_TRUE(removePlacedModFiles(download, m_folder, m_install)) << where;
                    break;
                }
                ++crashes;
                if (atStartUp) {
                    EXPECT_EQ(cleanupStalePlacements(ownData, notRunning).cleaned, 1) << where;
                } else {
                    EXPECT_TRUE(placeModFiles(crossJob).isEmpty()) << where;
                    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader") << where;
                    EXPECT_EQ(test::fileBytes(at(QStringLiteral("sub/x.ini"))), "mod ini") << where;
                    EXPECT_TRUE(removePlacedModFiles(download, m_folder, m_install)) << where;
                }
                for (const auto &[name, bytes] : userFiles) {
                    EXPECT_EQ(test::fileBytes(at(name)), bytes) << where << ", " << name.toStdString();
                }
                EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("addon")))) << where;
                EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("reshade-shaders/Shaders")))) << where;
                EXPECT_FALSE(QFileInfo::exists(download + QLatin1Char('/') + kModJournalName)) << where;
                EXPECT_FALSE(QFileInfo::exists(download + QLatin1Char('/') + kModRecoveryName))
                    << where << ": a copy of what the user never changed is no file of theirs to keep";
            }
        }
    }
    EXPECT_EQ(crashes, 36);
}

// A crash stopped the copy of the user's folder back into the game folder, and what it left lacks
// a file and holds one cut short: that holds nothing but the stash's bytes and goes. A file the
// user added to it keeps it, whole, in the recovery folder.
TEST_F(ModPlacementTest, WhatACrashLeftOfACopyGoesUnlessTheUserAddedToIt) {
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/stelo-cut-XXXXXX"));
    if (!otherDisk.isValid() || !onOtherDisk(otherDisk.path())) {
        GTEST_SKIP() << "no other file system at /dev/shm";
    }
    const ModPlacementJob crossJob = jobIn(otherDisk.path(), test::typicalModEntries());
    const QString recovered = crossJob.downloadDir + QLatin1Char('/') + kModRecoveryName;
    const QByteArray shader(64 * 1024, 's');
    for (const bool userAdded : {false, true}) {
        const char *label = userAdded ? "the user added a file" : "only a crash's remnant";
        QDir(m_folder).removeRecursively();
        QDir(recovered).removeRecursively();
        test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
        test::writeFileBytes(at(QStringLiteral("reshade-shaders/a.fx")), shader);
        test::writeFileBytes(at(QStringLiteral("reshade-shaders/b.fx")), "user's b");
        ASSERT_TRUE(placeModFiles(crossJob).isEmpty()) << label;
        setMoveStepHook([this](MoveStep step) {
            if (step == MoveStep::whole && QFileInfo::exists(at(QStringLiteral("reshade-shaders/a.fx")))) {
                throw Crash{};
            }
        });
        bool crashed = false;
        try {
            removePlacedModFiles(crossJob.downloadDir, m_folder, m_install);
        } catch (const Crash &) {
            crashed = true;
        }
        setMoveStepHook({});
        ASSERT_TRUE(crashed) << label;
        ASSERT_TRUE(QFile::resize(at(QStringLiteral("reshade-shaders/a.fx")), 1000)) << label;
        ASSERT_TRUE(QFile::remove(at(QStringLiteral("reshade-shaders/b.fx")))) << label;
        if (userAdded) {
            test::writeFileBytes(at(QStringLiteral("reshade-shaders/mine.fx")), "user's added");
        }

        EXPECT_EQ(cleanupStalePlacements(otherDisk.path(), notRunning).cleaned, 1) << label;
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi") << label;
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("reshade-shaders/a.fx"))), shader) << label;
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("reshade-shaders/b.fx"))), "user's b") << label;
        EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("reshade-shaders/mine.fx")))) << label;
        EXPECT_EQ(QFileInfo::exists(recovered), userAdded) << label;
        if (userAdded) {
            EXPECT_EQ(test::fileBytes(recovered + QStringLiteral("/0/reshade-shaders/mine.fx")),
                      "user's added");
        }
    }
}

// Whatever stands at a move's target stays: the move fails, on one disk (a rename) and across two
// (a copy, whose failure deletes only what it made).
TEST_F(ModPlacementTest, AMoveNeverReplacesWhatStandsAtItsTarget) {
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/stelo-target-XXXXXX"));
    QStringList bases{m_dir.path() + QStringLiteral("/same-disk")};
    if (otherDisk.isValid() && onOtherDisk(otherDisk.path())) {
        bases.append(otherDisk.path());
    }
    for (const QString &base : bases) {
        for (const bool folder : {false, true}) {
            const std::string label = base.toStdString() + (folder ? ", a folder" : ", a file");
            const QString from = at(QStringLiteral("item"));
            QDir(from).removeRecursively();
            QFile::remove(from);
            test::writeFileBytes(folder ? from + QStringLiteral("/x.fx") : from, "the user's item");
            const QString to = base + QStringLiteral("/target");
            test::writeFileBytes(to, "put back by another");
            int settled = 0;
            QString error;
            EXPECT_FALSE(movePath(from, to, &error, [&settled] { return ++settled > 0; })) << label;
            EXPECT_FALSE(error.isEmpty()) << label;
            EXPECT_EQ(settled, 0) << label;
            EXPECT_EQ(test::fileBytes(to), "put back by another") << label;
            EXPECT_EQ(test::fileBytes(folder ? from + QStringLiteral("/x.fx") : from), "the user's item")
                << label;

            // Moved to a free name instead: the first numbered one nothing stands at.
            test::writeFileBytes(base + QStringLiteral("/target.2"), "kept earlier");
            const std::optional<QString> moved = moveToFreeName(
                from, [&to](int number) { return number == 0 ? to : numberedName(to, number + 1); }, &error);
            EXPECT_EQ(moved, base + QStringLiteral("/target.3")) << label;
            EXPECT_EQ(test::fileBytes(folder ? *moved + QStringLiteral("/x.fx") : *moved), "the user's item")
                << label;
            EXPECT_FALSE(pathExists(from)) << label;
            EXPECT_EQ(test::fileBytes(to), "put back by another") << label;
            EXPECT_EQ(test::fileBytes(base + QStringLiteral("/target.2")), "kept earlier") << label;
            QDir(base).removeRecursively();
        }
    }
}

// A later copy's name: its number goes before the suffix of the file's name, never into a folder's.
TEST(NumberedName, GoesBeforeTheSuffixOfTheFileName) {
    const std::pair<const char *, const char *> names[] = {
        {"/d/latest/dxgi.dll", "/d/latest/dxgi.2.dll"},
        {"/d/latest/reshade-shaders/Shaders/depth.fx", "/d/latest/reshade-shaders/Shaders/depth.2.fx"},
        {"/d/latest/README", "/d/latest/README.2"},
        {"/d/lat.est/README", "/d/lat.est/README.2"},
        {"/d/latest/.hidden", "/d/latest/.hidden.2"},
        {"/d/latest/archive.tar.gz", "/d/latest/archive.tar.2.gz"},
    };
    for (const auto &[name, numbered] : names) {
        EXPECT_EQ(numberedName(QString::fromLatin1(name), 2), QString::fromLatin1(numbered)) << name;
    }
}

} // namespace
} // namespace stelo
