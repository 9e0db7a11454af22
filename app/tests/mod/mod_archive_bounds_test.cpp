// Mod archives at their sizes and names: a mod of thousands of files, one that unpacks far past
// its size, names Windows cannot hold. Each is placed and taken out by the real placement and
// removal code in temporary game folders.

#include "manager/mod/mod_extractor.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_settle.h"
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

} // namespace
} // namespace stelo
