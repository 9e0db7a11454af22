#include "manager/mod/mod_extractor.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::ZipEntry;

class ModExtractorTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    QString game(const QString &name) const {
        QDir().mkpath(path(name));
        return path(name);
    }
    QString zip(const QList<ZipEntry> &entries) const {
        const QString archive = path(QStringLiteral("mod"));
        EXPECT_TRUE(test::writeZip(archive, entries));
        return archive;
    }

    QTemporaryDir m_dir;
};

TEST_F(ModExtractorTest, WritesFoldersAndFilesAndOverwritesExistingOnes) {
    const QString archive = zip(test::typicalModEntries());
    const QString first = game(QStringLiteral("a"));
    const QString second = game(QStringLiteral("b"));
    QFile old(second + QStringLiteral("/dxgi.dll"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer loader");
    old.close();

    EXPECT_TRUE(extractModFilesIsolate(archive, {first, QString(), second}).isEmpty());

    for (const QString &folder : {first, second}) {
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/dxgi.dll")), "MZ mod loader");
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/reshade-shaders/Shaders/depth.fx")),
                  "float4 depth;");
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/addon")).isDir());
        EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/addon/x.addon")), "addon bytes");
    }
    EXPECT_TRUE(QFileInfo::exists(archive));
}

TEST_F(ModExtractorTest, UnsafeEntriesFailEveryFolderAndWriteNothing) {
    const QList<ZipEntry> unsafe[] = {
        {{QStringLiteral("../../x.dll"), "x"}},
        {{QStringLiteral("/abs"), "x"}},
        {{QStringLiteral("..\\x.dll"), "x"}},
        {{QStringLiteral("C:\\x.dll"), "x"}},
        {{QStringLiteral("\\\\server\\share\\x.dll"), "x"}},
        {{QStringLiteral("a/../"), {}}},
        {{QStringLiteral("link.dll"), "/etc/passwd", true}},
    };
    for (const QList<ZipEntry> &bad : unsafe) {
        const QString folder = game(QStringLiteral("game/sub"));
        QList<ZipEntry> entries = {{QStringLiteral("dxgi.dll"), "mod"}};
        entries.append(bad);
        const QString archive = zip(entries);

        EXPECT_EQ(extractModFilesIsolate(archive, {folder}), QSet<QString>{folder})
            << bad.first().name.toStdString();
        EXPECT_TRUE(QDir(folder).isEmpty()) << bad.first().name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.dll"))));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("game/x.dll"))));
        EXPECT_TRUE(QFileInfo::exists(archive)) << "a readable archive is kept";
        QDir(path(QStringLiteral("game"))).removeRecursively();
    }
}

TEST_F(ModExtractorTest, BackslashNamesAreWrittenWithSlashes) {
    const QString folder = game(QStringLiteral("g"));
    const QString archive = zip({{QStringLiteral("reshade-shaders\\Shaders\\a.fx"), "fx"}});
    EXPECT_TRUE(extractModFilesIsolate(archive, {folder}).isEmpty());
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/reshade-shaders/Shaders/a.fx")), "fx");
}

TEST_F(ModExtractorTest, NeverWritesThroughALinkLeadingOut) {
    const QString folder = game(QStringLiteral("g"));
    const QString outside = game(QStringLiteral("outside"));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/reshade-shaders")));
    const QString archive =
        zip({{QStringLiteral("reshade-shaders/a.fx"), "fx"}, {QStringLiteral("dxgi.dll"), "d"}});

    EXPECT_EQ(extractModFilesIsolate(archive, {folder}), QSet<QString>{folder});
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/dxgi.dll")))
        << "the entry is refused as any entry leaving the folder is: nothing is written";
}

TEST_F(ModExtractorTest, AWriteErrorFailsOnlyItsFolderAndKeepsTheArchive) {
    const QString blocked = game(QStringLiteral("blocked"));
    const QString good = game(QStringLiteral("good"));
    QDir().mkpath(blocked + QStringLiteral("/addon/inner"));
    test::writeFileBytes(blocked + QStringLiteral("/addon/x.addon/in-the-way"), "a folder where a file goes");
    const QString archive = zip(test::typicalModEntries());

    EXPECT_EQ(extractModFilesIsolate(archive, {blocked, good}), QSet<QString>{blocked});
    EXPECT_EQ(QDir(blocked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("addon")})
        << "what this run wrote into the failed folder is taken back";
    EXPECT_TRUE(QFileInfo::exists(blocked + QStringLiteral("/addon/inner")));
    EXPECT_EQ(test::fileBytes(good + QStringLiteral("/dxgi.dll")), "MZ mod loader");
    EXPECT_TRUE(QFileInfo::exists(archive));
}

TEST_F(ModExtractorTest, MissingFolderFailsAlone) {
    const QString good = game(QStringLiteral("good"));
    const QString archive = zip(test::typicalModEntries());
    const QString missing = path(QStringLiteral("moved-away"));
    const QString aFile = path(QStringLiteral("install-file"));
    QFile(aFile).open(QIODevice::WriteOnly);

    EXPECT_EQ(extractModFilesIsolate(archive, {missing, aFile, good}), (QSet<QString>{missing, aFile}));
    EXPECT_TRUE(QFileInfo::exists(good + QStringLiteral("/dxgi.dll")));
}

TEST_F(ModExtractorTest, UnreadableArchiveFailsEverythingAndIsDeleted) {
    const QString folder = game(QStringLiteral("g"));
    const QString archive = path(QStringLiteral("mod"));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a zip archive at all");
    file.close();

    EXPECT_EQ(extractModFilesIsolate(archive, {folder, QString()}), (QSet<QString>{folder, QString()}));
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(extractModFilesIsolate(path(QStringLiteral("absent")), {folder}), QSet<QString>{folder});
}

TEST_F(ModExtractorTest, CorruptEntryDataCountsAsUnreadable) {
    const QString folder = game(QStringLiteral("g"));
    QByteArray big;
    QRandomGenerator random(7);
    while (big.size() < 400000) {
        big += "line " + QByteArray::number(random.bounded(100000)) + " of a compressible shader\n";
    }
    const QString archive = zip({{QStringLiteral("dxgi.dll"), big}});
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 10000);
    for (qsizetype i = 200; i < bytes.size() / 2; i += 7) {
        bytes[i] = static_cast<char>(0xFF);
    }
    file.seek(0);
    file.write(bytes);
    file.close();

    EXPECT_EQ(extractModFilesIsolate(archive, {folder}), QSet<QString>{folder});
    EXPECT_FALSE(QFileInfo::exists(archive));
}

} // namespace
} // namespace stelo
