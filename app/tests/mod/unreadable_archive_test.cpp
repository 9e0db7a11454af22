// A placing or removal that finds the game's archive unreadable removes the file it read. A fresh
// download renamed to the archive's name at that moment is another file: it stays, and the next
// start places the mod from it.

#include "manager/mod/mod_extractor.h"
#include "manager/mod/mod_placement.h"
#include "mod/mod_placement_fixture.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace stelo {
namespace {

class UnreadableArchiveTest : public test::ModPlacementFixture {
protected:
    void TearDown() override { setUnreadableArchiveHook({}); }

    QString archive() const { return m_download + QStringLiteral("/mod"); }
    // A whole new archive renamed to the archive's name, as a download puts it there.
    void renameFreshArchiveIntoPlace() const {
        const QString fresh = m_download + QStringLiteral("/mod.tmp");
        ASSERT_TRUE(test::writeZip(fresh, test::typicalModEntries()));
        ASSERT_EQ(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(archive()).constData()),
                  0);
    }
};

TEST_F(UnreadableArchiveTest, TheFileReadIsRemovedNotTheOneRenamedToItsNameMeanwhile) {
    struct Case {
        const char *name;
        std::function<void()> readsTheArchive;
    };
    const Case cases[] = {
        {"a start's placing",
         [this] {
             EXPECT_EQ(placeModFiles(job()), QStringList{m_folder});
         }},
        // Without a record, the removal learns the mod's files from the archive.
        {"a removal",
         [this] {
             removePlacedModFiles(m_download, m_folder, m_install);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFileBytes(at(QStringLiteral("dxgi.dll")), "user's own dxgi");
        test::writeFileBytes(archive(), "not a zip archive");
        QByteArray fresh;
        setUnreadableArchiveHook([&](const QString &judged) {
            EXPECT_EQ(judged, archive());
            renameFreshArchiveIntoPlace();
            fresh = test::fileBytes(archive());
        });

        c.readsTheArchive();
        setUnreadableArchiveHook({});

        ASSERT_FALSE(fresh.isEmpty()) << "the archive was not judged unreadable";
        EXPECT_EQ(test::fileBytes(archive()), fresh);
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");

        // The next start runs with the mod, and its end leaves every user byte and no mod byte.
        ASSERT_TRUE(placeModFiles(job()).isEmpty());
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
        EXPECT_TRUE(removePlacedModFiles(m_download, m_folder, m_install));
        EXPECT_EQ(folderListing(), QStringList{QStringLiteral("dxgi.dll")});
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
        EXPECT_TRUE(journalGone());
    }
}

TEST_F(UnreadableArchiveTest, AnUnreadableArchiveStillStandingAtItsNameIsRemoved) {
    test::writeFileBytes(archive(), "not a zip archive");
    EXPECT_EQ(placeModFiles(job()), QStringList{m_folder});
    EXPECT_FALSE(QFileInfo::exists(archive()));
    EXPECT_TRUE(folderListing().isEmpty());
}

} // namespace
} // namespace stelo
