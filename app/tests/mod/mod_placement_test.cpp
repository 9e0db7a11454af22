#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_removal.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

class ModPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_install = m_dir.path() + QStringLiteral("/Games/Foo");
        m_folder = m_install + QStringLiteral("/bin");
        m_download = m_dir.path() + QStringLiteral("/Documents/Stelo/mod_7");
        QDir().mkpath(m_folder);
        QDir().mkpath(m_download);
        ASSERT_TRUE(test::writeZip(m_download + QStringLiteral("/mod"), test::typicalModEntries()));
    }

    ModPlacementJob job() const {
        return {QStringLiteral("7"),
                m_download + QStringLiteral("/mod"),
                m_download,
                {{m_folder, m_install, QStringLiteral("Foo.exe")}}};
    }
    QString at(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
    QString m_install;
    QString m_folder;
    QString m_download;
};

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

    EXPECT_EQ(
        cleanupStalePlacements(ownData, [](const QString &exe) { return exe == QLatin1String("Foo.exe"); }),
        0)
        << "a running game keeps its files";
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");

    EXPECT_EQ(cleanupStalePlacements(ownData, [](const QString &) { return false; }), 1);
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
                            {QStringLiteral("dxgi.dll"), QStringLiteral("addon")}});
    ASSERT_TRUE(saveModJournal(m_download, journal));
    test::writeFileBytes(m_download + QStringLiteral("/displaced/0/dxgi.dll"), "user's own dxgi");
    QFile::remove(at(QStringLiteral("dxgi.dll")));

    EXPECT_EQ(cleanupStalePlacements(QFileInfo(m_download).path(), [](const QString &) { return false; }), 1);
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("addon/mine.addon"))), "user's addon");
}

TEST_F(ModPlacementTest, JournalWithClimbingItemsIsRefused) {
    QFile file(m_download + QLatin1Char('/') + kModJournalName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"({"folders":[{"state":"placed","folder":"/x","stash":"displaced/0","items":["../../etc"]}]})");
    file.close();
    EXPECT_FALSE(loadModJournal(m_download));
    EXPECT_EQ(placeModFiles(job()), QStringList{m_folder}) << "an unreadable journal places nothing";
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("dxgi.dll"))));
}

TEST_F(ModPlacementTest, VersionFileFailsForAMissingInstallFolder) {
    const QString missing = m_dir.path() + QStringLiteral("/gone");
    EXPECT_EQ(generatorModTagFile({m_install, missing}, QStringLiteral("5")), QSet<QString>{missing});
    EXPECT_EQ(test::fileBytes(m_install + QStringLiteral("/modVersion.st")), "{version: 5}");
}

} // namespace
} // namespace stelo
