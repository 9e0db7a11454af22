// Mod archives at their sizes, shapes and names: a mod of thousands of files or folders, one that
// unpacks far past its size, names and entries past what Windows folders or the journal hold. Each is placed
// and taken out by the real placement and removal code in temporary game folders.

#include "manager/mod/mod_extractor.h"
#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/mod_placement_fixture.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/resource_use.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace stelo {
namespace {

using test::ZipEntry;
using ModArchiveBoundsTest = test::ModPlacementFixture;
using NamedBytes = QMap<QString, QByteArray>;

// Archives of thousands of small files are stored, not compressed: they are written many times
// faster, and unpacking them costs what the files cost.
constexpr int kStored = 0;

// The mod's loader and count - 1 files, taking turns among folders.
QList<ZipEntry> largeModEntries(int count, const QStringList &folders) {
    QList<ZipEntry> entries{{QStringLiteral("dxgi.dll"), "MZ mod loader"}};
    for (int index = 1; index < count; ++index) {
        entries.append({QStringLiteral("%1/f%2").arg(folders.at(index % folders.size())).arg(index),
                        "mod bytes " + QByteArray::number(index)});
    }
    return entries;
}

// Writes the archive with each "@@" in its names turned into NUL and "@", as no name given to the
// writer can hold a NUL.
void writeZipWithNul(const QString &path, const QList<ZipEntry> &entries) {
    ASSERT_TRUE(test::writeZip(path, entries));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.count("@@"), 2) << "the name in the entry and in the directory";
    bytes.replace("@@", QByteArray("\0@", 2));
    file.seek(0);
    file.write(bytes);
}

// Time grows with the files written, not with their square: 8,000 files into one folder cost
// about four times what 2,000 cost, where listing the folder for every name cost sixteen. Each is
// the better of two runs, as another process may take the caches for a while.
TEST_F(ModArchiveBoundsTest, ExtractionTimeGrowsWithTheFilesNotTheirSquare) {
    const auto extractionTime = [this](int count) {
        const QString archive = m_dir.path() + QStringLiteral("/mod-%1").arg(count);
        EXPECT_TRUE(
            test::writeZip(archive, largeModEntries(count, {QStringLiteral("reshade-shaders/Shaders")})));
        double best = 0;
        for (int run = 0; run < 2; ++run) {
            const QString folder = m_dir.path() + QStringLiteral("/game-%1-%2").arg(count).arg(run);
            QDir().mkpath(folder);
            const auto start = test::threadCpuTime();
            EXPECT_TRUE(extractModFilesIsolate(archive, {folder}).isEmpty());
            const double spent = std::chrono::duration<double>(test::threadCpuTime() - start).count();
            best = run == 0 ? spent : std::min(best, spent);
            EXPECT_EQ(QDir(folder + QStringLiteral("/reshade-shaders/Shaders")).entryList(QDir::Files).size(),
                      count - 1);
        }
        return best;
    };
    const double small = extractionTime(2000);
    const double large = extractionTime(8000);
    std::printf("2,000 files %.2f s, 8,000 files %.2f s of processor time\n", small, large);
    EXPECT_LT(large / small, 8.0);
}

// An 8,000-file mod whose files go into three folders, over the user's own files of the same
// names and others: placed whole, and once the game has ended every user byte is at its name and
// no byte of the mod is left. Placing and taking out cost about four times what a 2,000-file mod
// of the same shape costs.
TEST_F(ModArchiveBoundsTest, AnEightThousandFileModInThreeFoldersLeavesEveryUserByte) {
    const NamedBytes userFiles{
        {QStringLiteral("dxgi.dll"), "user's own dxgi"},
        {QStringLiteral("reshade-shaders/Shaders/f42.fx"), "user's shader"},
        {QStringLiteral("reshade-shaders/Textures/f44"), "user's texture of the mod's name"},
        {QStringLiteral("reshade-shaders/Textures/mine.png"), "user's texture"},
        {QStringLiteral("readme.txt"), "untouched"}};
    const auto placeAndRemove = [&](int count) {
        EXPECT_TRUE(test::writeZip(
            m_download + QStringLiteral("/mod"),
            largeModEntries(count, {QStringLiteral("reshade-shaders/Shaders"), QStringLiteral("addon"),
                                    QStringLiteral("reshade-shaders/Textures")}),
            kStored));
        for (auto file = userFiles.cbegin(); file != userFiles.cend(); ++file) {
            test::writeFileBytes(at(file.key()), file.value());
        }
        auto start = test::threadCpuTime();
        EXPECT_TRUE(placeModFiles(job()).isEmpty());
        auto spent = test::threadCpuTime() - start;
        const NamedBytes placed = test::filesBelow(m_folder);
        EXPECT_EQ(placed.size(), count + 1) << "the mod's files and the user's readme";
        EXPECT_EQ(placed.value(QStringLiteral("addon/f%1").arg(count - 1)),
                  "mod bytes " + QByteArray::number(count - 1));
        EXPECT_EQ(placed.value(QStringLiteral("reshade-shaders/Textures/f44")), "mod bytes 44");

        start = test::threadCpuTime();
        EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
        spent += test::threadCpuTime() - start;
        EXPECT_EQ(test::filesBelow(m_folder), userFiles);
        EXPECT_TRUE(test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName).isEmpty());
        EXPECT_TRUE(journalGone());
        return std::chrono::duration<double>(spent).count();
    };
    const double small = placeAndRemove(2000);
    const double large = placeAndRemove(8000);
    std::printf("placing and taking out 2,000 files %.2f s, 8,000 files %.2f s of processor time\n", small,
                large);
    EXPECT_LT(large / small, 8.0);
}

// A small archive that unpacks to far more than its size (64 MiB of zeros in some 64 KB) is
// refused before anything moves, also when its entries are placed one by one.
TEST_F(ModArchiveBoundsTest, AnArchiveUnpackingFarPastItsSizeWritesNothing) {
    useArchive({{QStringLiteral("dxgi.dll"), "MZ mod loader"},
                {QStringLiteral("reshade-shaders/Textures/huge.dds"), QByteArray(64 * 1024 * 1024, '\0')}});
    const QString archive = m_download + QStringLiteral("/mod");
    ASSERT_LT(QFileInfo(archive).size(), 200 * 1024);
    const NamedBytes userFiles{{QStringLiteral("dxgi.dll"), "user's own dxgi"},
                               {QStringLiteral("readme.txt"), "untouched"}};
    for (auto file = userFiles.cbegin(); file != userFiles.cend(); ++file) {
        test::writeFileBytes(at(file.key()), file.value());
    }

    EXPECT_EQ(placeModFiles(job()), QStringList{m_folder});
    EXPECT_EQ(test::filesBelow(m_folder), userFiles);
    EXPECT_FALSE(hashModArchive(archive));
    EXPECT_TRUE(QFileInfo::exists(archive)) << "refused by its directory, as an unsafe name is, it is kept";
    EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
    EXPECT_EQ(test::filesBelow(m_folder), userFiles);
    EXPECT_TRUE(journalGone());
}

// A name Windows would cut, change or open as a device refuses the whole archive: nothing is
// placed, the user's files stay, and the removal finds nothing of ours nor of theirs to recover.
TEST_F(ModArchiveBoundsTest, NamesWindowsCannotHoldRefuseTheArchive) {
    const NamedBytes userFiles{{QStringLiteral("dxgi.dll"), "user's own dxgi"},
                               {QStringLiteral("readme.txt"), "untouched"}};
    const QString archive = m_download + QStringLiteral("/mod");
    const QStringList badNames{
        QStringLiteral("dxgi.dll@@x"),           QStringLiteral("reshade-shaders/a.fx."),
        QStringLiteral("reshade-shaders/a.fx "), QStringLiteral("addon/nul.addon"),
        QStringLiteral("addon/what?.addon"),     QStringLiteral("addon/con/x.addon")};
    for (const QString &bad : badNames) {
        const std::string where = bad.toStdString();
        QDir(m_folder).removeRecursively();
        for (auto file = userFiles.cbegin(); file != userFiles.cend(); ++file) {
            test::writeFileBytes(at(file.key()), file.value());
        }
        QList<ZipEntry> entries = test::typicalModEntries();
        entries.append({bad, "bytes under a name Windows cannot hold"});
        if (bad.contains(QLatin1String("@@"))) {
            writeZipWithNul(archive, entries);
        } else {
            ASSERT_TRUE(test::writeZip(archive, entries));
        }

        EXPECT_EQ(listModArchive(archive).safe, false) << where;
        EXPECT_EQ(placeModFiles(job()), QStringList{m_folder}) << where;
        EXPECT_EQ(test::filesBelow(m_folder), userFiles) << where;
        EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install)) << where;
        EXPECT_EQ(test::filesBelow(m_folder), userFiles) << where;
        EXPECT_TRUE(test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName).isEmpty()) << where;
        EXPECT_TRUE(QFileInfo::exists(archive)) << "a readable archive is kept: " << where;
    }
}

// A mod of many folders, each holding one shader, over the user's own loader and add-on: once the
// game has ended every user byte is at its name and no byte of the mod is left, and taking out
// 4,000 folders costs about four times what 1,000 cost, where looking up each folder's parent
// afresh cost fourteen. Each is the better of two runs.
TEST_F(ModArchiveBoundsTest, RemovalTimeGrowsWithTheModsFoldersNotTheirSquare) {
    const NamedBytes userFiles{{QStringLiteral("dxgi.dll"), "user's own dxgi"},
                               {QStringLiteral("addon/mine.addon"), "user's addon"},
                               {QStringLiteral("readme.txt"), "untouched"}};
    const auto removalTime = [&](int folders) {
        QList<ZipEntry> entries{{QStringLiteral("dxgi.dll"), "MZ mod loader"}};
        for (int index = 0; index < folders; ++index) {
            entries.append({QStringLiteral("reshade-shaders/Shaders/d%1/effect.fx").arg(index),
                            "mod bytes " + QByteArray::number(index)});
        }
        EXPECT_TRUE(test::writeZip(m_download + QStringLiteral("/mod"), entries, kStored));
        const auto placed = [&] {
            for (auto file = userFiles.cbegin(); file != userFiles.cend(); ++file) {
                test::writeFileBytes(at(file.key()), file.value());
            }
            EXPECT_TRUE(placeModFiles(job()).isEmpty());
            EXPECT_EQ(QDir(at(QStringLiteral("reshade-shaders/Shaders")))
                          .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                          .size(),
                      folders);
        };
        const auto spent = test::fastestCpuTime(
            placed, [&] { EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install)); }, 2);
        EXPECT_EQ(test::filesBelow(m_folder), userFiles);
        EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("reshade-shaders"))));
        EXPECT_TRUE(test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName).isEmpty());
        EXPECT_TRUE(journalGone());
        return std::chrono::duration<double>(spent).count();
    };
    const double small = removalTime(1000);
    const double large = removalTime(4000);
    std::printf("taking out 1,000 folders %.3f s, 4,000 folders %.3f s of processor time\n", small, large);
    EXPECT_LT(large / small, 8.0);
}

// A name nested deeper, longer as a whole or in one component than a Windows folder holds, and an
// archive of more entries than the placing journal can record, are refused by the listing: the
// listing stops at the journal's count, nothing moves, the user's files stay, the archive is kept.
// Names at the bounds are placed and taken out. Refusing a name four times as deep costs about
// what the first did, where matching it folder by folder cost its square.
TEST_F(ModArchiveBoundsTest, ArchivesOfShapesNoFolderHoldsAreRefusedByTheListing) {
    const NamedBytes userFiles{{QStringLiteral("dxgi.dll"), "user's own dxgi"},
                               {QStringLiteral("readme.txt"), "untouched"}};
    const auto nested = [](int folders, const QString &folder, const QString &file) {
        QStringList components(folders, folder);
        components.append(file);
        return components.join(QLatin1Char('/'));
    };
    // A file's name leaves room for the ".99.part" it is written to first.
    const QString longestName(255 - 8, QLatin1Char('n'));
    QList<ZipEntry> tooMany = test::typicalModEntries();
    while (tooMany.size() <= modJournalMostFiles()) {
        tooMany.append({QStringLiteral("e/%1").arg(tooMany.size()), {}});
    }
    const struct {
        const char *label;
        QList<ZipEntry> extra;
        bool placed;
    } shapes[] = {
        {"128 folders deep",
         {{QStringLiteral("addon/") + nested(127, QStringLiteral("a"), QStringLiteral("f")), "deep"}},
         true},
        {"129 folders deep",
         {{QStringLiteral("addon/") + nested(128, QStringLiteral("a"), QStringLiteral("f")), "deep"}},
         false},
        {"4,000 folders deep",
         {{QStringLiteral("addon/") + nested(3999, QStringLiteral("a"), QStringLiteral("f")), "deep"}},
         false},
        {"the longest name", {{QStringLiteral("addon/") + longestName, "long"}}, true},
        {"a name one unit longer",
         {{QStringLiteral("addon/") + longestName + QLatin1Char('x'), "long"}},
         false},
        {"a whole name past 32,767 units",
         {{QStringLiteral("addon/") + nested(16381, QStringLiteral("."), QStringLiteral("f")), "long"}},
         false},
        {"one entry more than the journal records", tooMany.mid(test::typicalModEntries().size()), false},
    };
    const QString archive = m_download + QStringLiteral("/mod");
    for (const auto &shape : shapes) {
        SCOPED_TRACE(shape.label);
        QDir(m_folder).removeRecursively();
        for (auto file = userFiles.cbegin(); file != userFiles.cend(); ++file) {
            test::writeFileBytes(at(file.key()), file.value());
        }
        ASSERT_TRUE(test::writeZip(archive, test::typicalModEntries() + shape.extra, kStored));
        int moves = 0;
        setMoveStepHook([&moves](MoveStep) { ++moves; });
        const ModArchiveListing listing = listModArchive(archive);
        const QStringList failed = placeModFiles(job());
        setMoveStepHook({});

        EXPECT_TRUE(listing.readable);
        EXPECT_EQ(listing.safe, shape.placed);
        EXPECT_LE(listing.entries.size(), modJournalMostFiles());
        if (shape.placed) {
            EXPECT_TRUE(failed.isEmpty());
            EXPECT_EQ(test::fileBytes(at(shape.extra.first().name)), shape.extra.first().data);
        } else {
            EXPECT_EQ(failed, QStringList{m_folder});
            EXPECT_EQ(moves, 0);
            EXPECT_EQ(test::filesBelow(m_folder), userFiles);
            EXPECT_FALSE(hashModArchive(archive));
            EXPECT_TRUE(QFileInfo::exists(archive));
        }
        EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
        EXPECT_EQ(test::filesBelow(m_folder), userFiles);
        EXPECT_TRUE(test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName).isEmpty());
        EXPECT_TRUE(journalGone());
    }

    const auto refusalTime = [&](int folders) {
        EXPECT_TRUE(test::writeZip(
            archive, {{nested(folders, QStringLiteral("a"), QStringLiteral("f.fx")), "deep"}}, kStored));
        return test::fastestCpuTime([&] { EXPECT_EQ(placeModFiles(job()), QStringList{m_folder}); }, 3);
    };
    const auto shallow = refusalTime(1000);
    const auto deep = refusalTime(4000);
    std::printf("refusing a name 1,000 folders deep %lld us, 4,000 deep %lld us of processor time\n",
                static_cast<long long>(shallow.count() / 1000), static_cast<long long>(deep.count() / 1000));
    EXPECT_LT(static_cast<double>(deep.count()) / static_cast<double>(shallow.count()), 8.0);
}

} // namespace
} // namespace stelo
