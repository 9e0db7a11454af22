#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/mod_placement_fixture.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/temp_log_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

namespace stelo {
namespace {

using test::filesBelow;
using Files = QList<std::pair<QString, QByteArray>>;

// What an update brings: a changed loader, a shader and a file outside the mod's fixed names that
// the first archive does not have.
QList<test::ZipEntry> newerModEntries() {
    QList<test::ZipEntry> entries = test::typicalModEntries();
    entries[0].data = "MZ mod loader v2";
    entries.append({QStringLiteral("reshade-shaders/Shaders/new.fx"), "new shader"});
    entries.append({QStringLiteral("sub/only-new.ini"), "mod ini v2"});
    return entries;
}

QList<QByteArray> modBytes() {
    return test::fileEntryBytes(test::typicalModEntries() + newerModEntries());
}

struct Crash {};

// Two games, 7 and 8, whose mods both go into the same folder of one install; each has its own
// download folder and journal.
class ModFileOrdersTest : public test::ModPlacementFixture {
protected:
    void SetUp() override {
        ModPlacementFixture::SetUp();
        reset();
    }

    QString download(int game) const {
        return m_dir.path() + QStringLiteral("/Documents/Stelo/mod_") + QString::number(game);
    }
    ModPlacementJob jobOf(int game) const {
        return {QString::number(game),
                download(game) + QStringLiteral("/mod"),
                download(game),
                {{m_folder, m_install, QStringLiteral("Foo.exe")}}};
    }
    QStringList place(int game) const { return placeModFiles(jobOf(game)); }
    bool remove(int game) const { return removePlacedModFiles(download(game), m_folder, m_install); }
    void write(const QString &name, const QByteArray &bytes) const { test::writeFileBytes(at(name), bytes); }

    // An empty game folder, both games' download folders holding only their archive.
    void reset() const {
        QDir(m_install).removeRecursively();
        QDir(m_dir.path() + QStringLiteral("/Documents")).removeRecursively();
        QDir().mkpath(m_folder);
        for (const int game : {7, 8}) {
            QDir().mkpath(download(game));
            ASSERT_TRUE(test::writeZip(download(game) + QStringLiteral("/mod"), test::typicalModEntries()));
        }
    }
    // The bytes of every file either game keeps in its recovery folder, sorted.
    QList<QByteArray> recovered() const {
        QList<QByteArray> bytes;
        for (const int game : {7, 8}) {
            bytes += filesBelow(download(game) + QLatin1Char('/') + kModRecoveryName).values();
        }
        std::sort(bytes.begin(), bytes.end());
        return bytes;
    }
    // No mod byte, no part of a file and no journal is left.
    void expectNothingOfOursLeft(const std::string &label) const {
        static const QRegularExpression part(QStringLiteral("\\.\\d+\\.part$"));
        const QMap<QString, QByteArray> files = filesBelow(m_install);
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            EXPECT_FALSE(modBytes().contains(file.value())) << label << ": " << file.key().toStdString();
            EXPECT_FALSE(part.match(file.key()).hasMatch()) << label << ": " << file.key().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(m_install + QStringLiteral("/modVersion.st"))) << label;
        for (const int game : {7, 8}) {
            EXPECT_FALSE(QFileInfo::exists(download(game) + QLatin1Char('/') + kModJournalName)) << label;
        }
    }
};

// The orders of events users make; after each, every byte of the user's is back at its own name
// or in the recovery folder, and nothing of ours is left.
TEST_F(ModFileOrdersTest, TheUsersFilesSurviveEveryOrder) {
    const QString outside = m_dir.path() + QStringLiteral("/elsewhere");
    test::writeFileBytes(outside + QStringLiteral("/precious.fx"), "outside precious");
    const QByteArray own = "user's own dxgi";
    const QByteArray update = "game update's dxgi";
    const QByteArray added = "user's added shader";
    // The plain order: the game starts, the user writes a file while it runs, the game ends.
    const auto whilePlaced = [this](const QString &name, const QByteArray &bytes) {
        return [this, name, bytes] {
            ASSERT_TRUE(place(7).isEmpty());
            write(name, bytes);
            EXPECT_TRUE(remove(7));
        };
    };
    const struct {
        const char *label;
        Files before;
        std::function<void()> events;
        Files atName;
        QList<QByteArray> recovered;
    } orders[] = {
        {"the user changes a placed file",
         {{QStringLiteral("dxgi.dll"), own}},
         whilePlaced(QStringLiteral("dxgi.dll"), update),
         {{QStringLiteral("dxgi.dll"), own}},
         {update}},
        {"the user puts a file at a mod name while placed",
         {},
         whilePlaced(QStringLiteral("dxgi.dll"), update),
         {},
         {update}},
        {"the user adds a shader to a placed mod folder",
         {},
         whilePlaced(QStringLiteral("reshade-shaders/Shaders/mine.fx"), added),
         {{QStringLiteral("reshade-shaders/Shaders/mine.fx"), added}},
         {}},
        {"the user adds a shader where their own shader folder comes back",
         {{QStringLiteral("reshade-shaders/user.fx"), "user's shader"}},
         whilePlaced(QStringLiteral("reshade-shaders/Shaders/mine.fx"), added),
         {{QStringLiteral("reshade-shaders/user.fx"), "user's shader"}},
         {added}},
        {"an update places over a record still placed",
         {{QStringLiteral("dxgi.dll"), own}, {QStringLiteral("sub/only-new.ini"), "user's ini"}},
         [&] {
             ASSERT_TRUE(place(7).isEmpty());
             write(QStringLiteral("dxgi.dll"), update);
             ASSERT_TRUE(test::writeZip(download(7) + QStringLiteral("/mod"), newerModEntries()));
             ASSERT_TRUE(place(7).isEmpty());
             EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader v2");
             EXPECT_EQ(test::fileBytes(at(QStringLiteral("sub/only-new.ini"))), "mod ini v2");
             EXPECT_TRUE(remove(7));
         },
         {{QStringLiteral("dxgi.dll"), own}, {QStringLiteral("sub/only-new.ini"), "user's ini"}},
         {update}},
        {"two games on one folder, removed in start order",
         {{QStringLiteral("dxgi.dll"), own}},
         [&] {
             ASSERT_TRUE(place(7).isEmpty());
             EXPECT_EQ(place(8), QStringList{m_folder}) << "the folder is held by the first game";
             EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
             EXPECT_TRUE(remove(7));
             EXPECT_TRUE(remove(8));
         },
         {{QStringLiteral("dxgi.dll"), own}},
         {}},
        {"two games on one folder, removed in reverse order",
         {{QStringLiteral("dxgi.dll"), own}},
         [&] {
             ASSERT_TRUE(place(7).isEmpty());
             ASSERT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
             EXPECT_EQ(place(8), QStringList{m_folder});
             EXPECT_TRUE(remove(8));
             EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
             EXPECT_EQ(test::fileBytes(m_install + QStringLiteral("/modVersion.st")), "{version: 3}");
             EXPECT_TRUE(remove(7));
             EXPECT_TRUE(place(8).isEmpty()) << "free again";
             EXPECT_TRUE(remove(8));
         },
         {{QStringLiteral("dxgi.dll"), own}},
         {}},
        {"names that differ only in case",
         {{QStringLiteral("dxgi.dll"), "lower twin"}, {QStringLiteral("DXGI.dll"), "upper twin"}},
         [&] {
             ASSERT_TRUE(place(7).isEmpty());
             EXPECT_EQ(folderListing().filter(QStringLiteral("dxgi.dll"), Qt::CaseInsensitive),
                       QStringList{QStringLiteral("dxgi.dll")});
             EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
             EXPECT_TRUE(remove(7));
         },
         {{QStringLiteral("dxgi.dll"), "lower twin"}, {QStringLiteral("DXGI.dll"), "upper twin"}},
         {}},
        {"a link leading out stands at a mod name",
         {},
         [&] {
             ASSERT_TRUE(QFile::link(outside, at(QStringLiteral("reshade-shaders"))));
             ASSERT_TRUE(place(7).isEmpty());
             EXPECT_FALSE(QFileInfo(at(QStringLiteral("reshade-shaders"))).isSymLink());
             EXPECT_EQ(test::fileBytes(at(QStringLiteral("reshade-shaders/Shaders/depth.fx"))),
                       "float4 depth;");
             EXPECT_TRUE(remove(7));
             EXPECT_EQ(QFileInfo(at(QStringLiteral("reshade-shaders"))).symLinkTarget(), outside);
         },
         {{QStringLiteral("reshade-shaders/precious.fx"), "outside precious"}},
         {}},
        {"a link to a file elsewhere stands at a mod file's name",
         {},
         [&] {
             const QString target = outside + QStringLiteral("/precious.fx");
             const QString stamp = QFileInfo(target).lastModified().toString(Qt::ISODateWithMs);
             ASSERT_TRUE(QFile::link(target, at(QStringLiteral("dxgi.dll"))));
             ASSERT_TRUE(place(7).isEmpty());
             EXPECT_FALSE(QFileInfo(at(QStringLiteral("dxgi.dll"))).isSymLink());
             EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
             EXPECT_EQ(test::fileBytes(target), "outside precious");
             EXPECT_TRUE(remove(7));
             EXPECT_EQ(QFileInfo(at(QStringLiteral("dxgi.dll"))).symLinkTarget(), target);
             EXPECT_EQ(QFileInfo(target).lastModified().toString(Qt::ISODateWithMs), stamp);
         },
         {{QStringLiteral("dxgi.dll"), "outside precious"}},
         {}},
    };
    for (const auto &order : orders) {
        SCOPED_TRACE(order.label);
        reset();
        for (const auto &[name, bytes] : order.before) {
            write(name, bytes);
        }
        order.events();
        for (const auto &[name, bytes] : order.atName) {
            EXPECT_EQ(test::fileBytes(at(name)), bytes) << name.toStdString();
        }
        QList<QByteArray> expected = order.recovered;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(recovered(), expected);
        expectNothingOfOursLeft(order.label);
        EXPECT_EQ(filesBelow(outside).keys(), QStringList{QStringLiteral("precious.fx")});
    }
}

// The archive places its settings file over the user's own, and the mod rewrites it while the
// game runs: every end puts the user's file back, and the recovery folder keeps the copy of every
// run, each at a name of its own.
TEST_F(ModFileOrdersTest, AFileTheModRewritesEveryRunKeepsEveryCopy) {
    QList<test::ZipEntry> entries = test::typicalModEntries();
    entries.append({QStringLiteral("ReShade.ini"), "mod's ini"});
    ASSERT_TRUE(test::writeZip(download(7) + QStringLiteral("/mod"), entries));
    write(QStringLiteral("ReShade.ini"), "user's ini");
    QMap<QString, QByteArray> kept;
    for (int run = 1; run <= 5; ++run) {
        const std::string label = "run " + std::to_string(run);
        ASSERT_TRUE(place(7).isEmpty()) << label;
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("ReShade.ini"))), "mod's ini") << label;
        // The last run leaves the mod's settings as they came.
        if (run < 5) {
            const QByteArray settings = "settings of " + QByteArray::fromStdString(label);
            write(QStringLiteral("ReShade.ini"), settings);
            kept.insert(run == 1 ? QStringLiteral("latest/ReShade.ini")
                                 : QStringLiteral("latest/ReShade.%1.ini").arg(run),
                        settings);
        }
        EXPECT_TRUE(remove(7)) << label;

        EXPECT_EQ(test::fileBytes(at(QStringLiteral("ReShade.ini"))), "user's ini") << label;
        EXPECT_EQ(filesBelow(download(7) + QLatin1Char('/') + kModRecoveryName), kept) << label;
        expectNothingOfOursLeft(label);
    }
}

// A file of the mod's name changes while the game runs in two runs of one folder, or in two
// folders of one game: the first is kept in the recovery folder under its name, every later one
// under a numbered name of its own (passing over one the user put there), never over an earlier
// copy; a journal that cannot be read goes into a numbered folder of its own, never among the
// user's files set aside before; and the log names where each went.
TEST_F(ModFileOrdersTest, NothingKeptInTheRecoveryFolderIsReplaced) {
    const test::TempLogFolder logs;
    const QString second = m_install + QStringLiteral("/bin64");
    const QByteArray usersNew = "user's new dxgi, put over the mod's";
    const QByteArray appended = "MZ mod loader, appended by the loader";
    const QByteArray appendedThere = "MZ mod loader, appended in the other folder";
    const QByteArray usersCopy = "a copy the user made in the recovery folder";
    const QByteArray setAsideBefore = "user's dxgi, set aside with a stash no record named";
    const QString recovery = download(7) + QLatin1Char('/') + kModRecoveryName;
    // One run of the game: the mod goes into folders, what each gets written while the game runs,
    // and the removals of the game's end.
    const auto runOnce = [this](const QStringList &folders, const QList<QByteArray> &written) {
        ModPlacementJob placing = jobOf(7);
        placing.targets.clear();
        for (const QString &folder : folders) {
            placing.targets.append({folder, m_install, QStringLiteral("Foo.exe")});
        }
        ASSERT_TRUE(placeModFiles(placing).isEmpty());
        for (qsizetype each = 0; each < folders.size(); ++each) {
            test::writeFileBytes(folders[each] + QStringLiteral("/dxgi.dll"), written[each]);
        }
        for (const QString &folder : folders) {
            EXPECT_TRUE(removePlacedModFiles(download(7), folder, m_install));
        }
    };
    const struct {
        const char *label;
        std::function<void()> runs;
        QMap<QString, QByteArray> kept;
    } cases[] = {
        {"two runs of one folder",
         [&] {
             runOnce({m_folder}, {usersNew});
             runOnce({m_folder}, {appended});
         },
         {{QStringLiteral("latest/dxgi.dll"), usersNew}, {QStringLiteral("latest/dxgi.2.dll"), appended}}},
        {"two folders of one game in one run",
         [&] {
             runOnce({m_folder, second}, {appended, appendedThere});
         },
         {{QStringLiteral("latest/dxgi.dll"), appended},
          {QStringLiteral("latest/dxgi.2.dll"), appendedThere}}},
        {"a numbered name the user took in between",
         [&] {
             runOnce({m_folder}, {usersNew});
             test::writeFileBytes(recovery + QStringLiteral("/latest/dxgi.2.dll"), usersCopy);
             runOnce({m_folder}, {appended});
         },
         {{QStringLiteral("latest/dxgi.dll"), usersNew},
          {QStringLiteral("latest/dxgi.2.dll"), usersCopy},
          {QStringLiteral("latest/dxgi.3.dll"), appended}}},
        {"a journal that cannot be read, where a stash was set aside before",
         [&] {
             test::writeFileBytes(recovery + QStringLiteral("/0/dxgi.dll"), setAsideBefore);
             test::writeFileBytes(download(7) + QLatin1Char('/') + kModJournalName, "no journal");
             runOnce({m_folder}, {usersNew});
         },
         {{QStringLiteral("0/dxgi.dll"), setAsideBefore},
          {QStringLiteral("1/") + kModJournalName, "no journal"},
          {QStringLiteral("latest/dxgi.dll"), usersNew}}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.label);
        reset();
        QDir().mkpath(second);
        write(QStringLiteral("dxgi.dll"), "user's own dxgi");

        each.runs();

        EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
        EXPECT_EQ(filesBelow(recovery), each.kept);
        const QString lines = logs.todayLines(QStringLiteral("main")).join(QLatin1Char('\n'));
        for (auto kept = each.kept.cbegin(); kept != each.kept.cend(); ++kept) {
            if (kept.value() != usersCopy && kept.value() != setAsideBefore) {
                EXPECT_TRUE(lines.contains(QStringLiteral(" was kept in ") + recovery + QLatin1Char('/') +
                                           kept.key()))
                    << kept.key().toStdString();
            }
        }
        expectNothingOfOursLeft(each.label);
    }
}

// The mod or the game changes a file of the mod while the game runs (the loader appends to its
// dll, an add-on saves its settings into its file) or writes one the archive does not hold (a
// log): nothing changed of the mod's stays in the game, it is kept in the recovery folder and
// logged; what the archive does not hold stays, named in the log for the user to judge.
TEST_F(ModFileOrdersTest, AModFileChangedWhileTheGameRanLeavesTheGame) {
    const test::TempLogFolder logs;
    const QByteArray appended = "MZ mod loader, appended by the loader";
    const QByteArray settings = "addon bytes, settings saved by the add-on";
    const QByteArray own = "user's own dxgi";
    const QByteArray ownAddon = "user's addon";
    const struct {
        const char *label;
        Files before;
        // What is written while the game runs.
        Files written;
        Files atName;
        QList<QByteArray> recovered;
        // What the log names as left for the user.
        QStringList logged;
    } cases[] = {
        {"the loader appends to its dll", {}, {{QStringLiteral("dxgi.dll"), appended}}, {}, {appended}, {}},
        {"the loader appends to its dll where the user's comes back",
         {{QStringLiteral("dxgi.dll"), own}},
         {{QStringLiteral("dxgi.dll"), appended}},
         {{QStringLiteral("dxgi.dll"), own}},
         {appended},
         {}},
        {"an add-on saves its settings into its file",
         {},
         {{QStringLiteral("addon/x.addon"), settings}},
         {},
         {settings},
         {}},
        {"an add-on saves its settings where the user's add-on folder comes back",
         {{QStringLiteral("addon/mine.addon"), ownAddon}},
         {{QStringLiteral("addon/x.addon"), settings}},
         {{QStringLiteral("addon/mine.addon"), ownAddon}},
         {settings},
         {}},
        {"the loader writes its log beside it",
         {},
         {{QStringLiteral("dxgi.log"), "loader log"}},
         {{QStringLiteral("dxgi.log"), "loader log"}},
         {},
         {QStringLiteral("dxgi.log")}},
        {"an add-on writes a file into the mod's add-on folder",
         {},
         {{QStringLiteral("addon/stereo3d.log"), "add-on log"}},
         {{QStringLiteral("addon/stereo3d.log"), "add-on log"}},
         {},
         {QStringLiteral("addon/stereo3d.log")}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.label);
        reset();
        for (const auto &[name, bytes] : each.before) {
            write(name, bytes);
        }
        ASSERT_TRUE(place(7).isEmpty());
        ASSERT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
        for (const auto &[name, bytes] : each.written) {
            write(name, bytes);
        }
        EXPECT_TRUE(remove(7));

        for (const auto &[name, bytes] : each.atName) {
            EXPECT_EQ(test::fileBytes(at(name)), bytes) << name.toStdString();
        }
        QList<QByteArray> expected = each.recovered;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(recovered(), expected);
        const QList<QByteArray> inGame = filesBelow(m_install).values();
        for (const QByteArray &bytes : each.recovered) {
            EXPECT_FALSE(inGame.contains(bytes)) << "the changed file left the game";
        }
        expectNothingOfOursLeft(each.label);
        EXPECT_FALSE(QFileInfo::exists(download(7) + QLatin1Char('/') + kModStashFolder));
        const QString lines = logs.todayLines(QStringLiteral("main")).join(QLatin1Char('\n'));
        if (!each.recovered.isEmpty()) {
            EXPECT_TRUE(lines.contains(QStringLiteral(" was kept in ") + download(7) + QLatin1Char('/') +
                                       kModRecoveryName))
                << lines.toStdString();
        }
        for (const QString &name : each.logged) {
            EXPECT_TRUE(lines.contains(QStringLiteral("left for the user to judge")) &&
                        lines.contains(at(name)))
                << lines.toStdString();
        }
    }
}

// Two games placing into one folder at the same time, each on its own worker: whichever comes
// first holds the folder and the other is refused.
TEST_F(ModFileOrdersTest, TwoGamesPlacingAtOnceNeverShareTheFolder) {
    write(QStringLiteral("dxgi.dll"), "user's own dxgi");
    QStringList failedFirst;
    QStringList failedSecond;
    std::thread first([&] { failedFirst = place(7); });
    std::thread second([&] { failedSecond = place(8); });
    first.join();
    second.join();
    EXPECT_EQ(failedFirst.size() + failedSecond.size(), 1);
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
    EXPECT_TRUE(remove(8));
    EXPECT_TRUE(remove(7));
    EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
    expectNothingOfOursLeft("two at once");
}

// A game uninstalled while its files were placed keeps its record; another game whose mod folder
// is gone as well is not held by it, and its removal still takes its version file.
TEST_F(ModFileOrdersTest, AFolderGoneFromTheDiskIsHeldByNoGame) {
    ASSERT_TRUE(place(7).isEmpty());
    ASSERT_TRUE(QDir(m_install).removeRecursively());
    const QString otherInstall = m_dir.path() + QStringLiteral("/Games/Bar");
    ASSERT_TRUE(QDir().mkpath(otherInstall));
    ASSERT_TRUE(generatorModTagFile({otherInstall}, QStringLiteral("3")).isEmpty());

    EXPECT_TRUE(removePlacedModFiles(download(8), otherInstall + QStringLiteral("/bin"), otherInstall));

    EXPECT_FALSE(QFileInfo::exists(otherInstall + QStringLiteral("/modVersion.st")));
}

// A crash while a part is written beside its name (an archive entry, the version file) leaves the
// part; settling, by the removal or by the next start's placement, deletes it with our files.
TEST_F(ModFileOrdersTest, APartLeftByACrashGoesWhenSettling) {
    for (const bool byNextStart : {false, true}) {
        for (int crashAt = 0; crashAt <= 4; ++crashAt) {
            const std::string label =
                "crash at part " + std::to_string(crashAt) +
                (byNextStart ? ", settled by the next start" : ", settled by the removal");
            SCOPED_TRACE(label);
            reset();
            write(QStringLiteral("dxgi.dll"), "user's own dxgi");
            write(QStringLiteral("addon/mine.addon"), "user's addon");
            int written = 0;
            setPartWrittenHook([&written, crashAt](const QString &) {
                if (written++ == crashAt) {
                    throw Crash{};
                }
            });
            bool crashed = false;
            try {
                if (place(7).isEmpty()) {
                    generatorModTagFile({m_install}, QStringLiteral("3"));
                }
            } catch (const Crash &) {
                crashed = true;
            }
            setPartWrittenHook({});
            ASSERT_TRUE(crashed) << "four entries and the version file";
            const QStringList parts =
                filesBelow(m_install).keys().filter(QRegularExpression(QStringLiteral("\\.0\\.part$")));
            EXPECT_EQ(parts.size(), 1) << parts.join(QLatin1Char(' ')).toStdString();

            if (byNextStart) {
                EXPECT_TRUE(place(7).isEmpty());
                EXPECT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
            }
            EXPECT_TRUE(remove(7));
            EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "user's own dxgi");
            EXPECT_EQ(test::fileBytes(at(QStringLiteral("addon/mine.addon"))), "user's addon");
            expectNothingOfOursLeft(label);
        }
    }
}

// Files of the user's named as our parts would be, beside the mod's names (in any case) and beside
// the version file, stand before the placing or are made while the mod is in: the next start's
// placing and the removal leave every one of them and take every byte of the mod out. A part of
// ours that a crash left among them (its number named by the record before it was written, or
// the version file's bytes) goes alone.
TEST_F(ModFileOrdersTest, AUsersFileNamedLikeAPartIsNotTakenForOurs) {
    const QMap<QString, QByteArray> users = {
        {QStringLiteral("bin/dxgi.dll"), "user's own dxgi"},
        {QStringLiteral("bin/dxgi.dll.0.part"), "user's backup of the loader"},
        {QStringLiteral("bin/DXGI.DLL.1.PART"), "another program's file"},
        {QStringLiteral("bin/addon/x.addon.0.part"), "user's addon backup"},
        {QStringLiteral("bin/reshade-shaders/Shaders/depth.fx.0.part"), "user's shader draft"},
        {QStringLiteral("modVersion.st.0.part"), "user's notes"},
    };
    const auto writeUsers = [this, &users](bool parts) {
        for (auto file = users.cbegin(); file != users.cend(); ++file) {
            if (parts == file.key().endsWith(QStringLiteral("part"), Qt::CaseInsensitive)) {
                test::writeFileBytes(m_install + QLatin1Char('/') + file.key(), file.value());
            }
        }
    };
    const auto start = [this] {
        if (place(7).isEmpty()) {
            EXPECT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
        }
    };
    struct Order {
        std::string label;
        bool partsWhileIn = false;
        // The part of ours the first start is stopped at by a crash ("" for none), once it holds
        // every byte, and those bytes.
        QString crashAt{};
        QByteArray ours{};
        // Made once the first start has picked its parts' number, while it moves the user's files
        // aside: that start fails at the loader's part.
        bool partsWhilePlacing = false;
    };
    const QList<Order> orders = {
        {"made before the placing"},
        {"made while the mod is in", true},
        {"a crash at the loader's part", false, QStringLiteral("bin/dxgi.dll.2.part"), "MZ mod loader"},
        {"a crash at the version file's part", false, QStringLiteral("modVersion.st.1.part"), "{version: 3}"},
        {"made while the user's files are moved aside", false, {}, {}, true},
    };
    for (const Order &order : orders) {
        SCOPED_TRACE(order.label);
        reset();
        writeUsers(false);
        if (!order.partsWhileIn && !order.partsWhilePlacing) {
            writeUsers(true);
        }
        if (order.partsWhilePlacing) {
            setMoveStepHook([&writeUsers, written = false](MoveStep) mutable {
                if (!std::exchange(written, true)) {
                    writeUsers(true);
                }
            });
        }
        const QString crashAt = m_install + QLatin1Char('/') + order.crashAt;
        setPartWrittenHook([&crashAt](const QString &part) {
            if (part == crashAt) {
                throw Crash{};
            }
        });
        if (order.partsWhilePlacing) {
            EXPECT_EQ(place(7), QStringList{m_folder});
        } else if (order.crashAt.isEmpty()) {
            start();
        } else {
            EXPECT_THROW(start(), Crash);
            EXPECT_EQ(test::fileBytes(crashAt), order.ours);
        }
        setPartWrittenHook({});
        setMoveStepHook({});
        if (order.partsWhileIn) {
            writeUsers(true);
        }

        start();
        EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
        EXPECT_TRUE(remove(7));

        EXPECT_EQ(filesBelow(m_install), users);
        EXPECT_EQ(recovered(), QList<QByteArray>());
        for (const int game : {7, 8}) {
            EXPECT_FALSE(QFileInfo::exists(download(game) + QLatin1Char('/') + kModJournalName));
        }
    }
}

} // namespace
} // namespace stelo
