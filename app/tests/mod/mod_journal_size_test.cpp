#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_settle.h"
#include "mod/mod_placement_fixture.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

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

} // namespace
} // namespace stelo
