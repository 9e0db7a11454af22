// The game's own folder is known again at every step of a placing and its removal, also where an
// overlay copies the folder up at our first write into it and gives it a new birth time: a crash
// or a failure at any step leaves the user's files coming back to their names, never to the
// recovery folder, and no byte of the mod in the game.

#include "manager/mod/mod_journal.h"
#include "manager/mod/mod_paths.h"
#include "manager/mod/mod_placement.h"
#include "manager/mod/mod_settle.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/mod_files_fixture.h"
#include "mod/mod_placement_fixture.h"
#include "mod/zip_fixture.h"
#include "support/file_bytes.h"
#include "support/overlay_folder.h"
#include "support/qt_printers.h"
#include "support/small_disk.h"
#include "support/temp_log_folder.h"
#include "utils/file/file_identity.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace stelo {
namespace {

// What the user keeps in the mod folder: a loader and shaders the mod's displace, one file of
// them too big for a small disk, and a file the mod leaves alone.
QList<std::pair<QString, QByteArray>> usersFiles() {
    return {{QStringLiteral("dxgi.dll"), "user's own dxgi"},
            {QStringLiteral("reshade-shaders/user.fx"), "user's shader"},
            {QStringLiteral("reshade-shaders/preset.fx"), QByteArray(256 << 10, 'p')},
            {QStringLiteral("readme.txt"), "untouched"}};
}

QMap<QString, QByteArray> belowBin(const QList<std::pair<QString, QByteArray>> &files) {
    QMap<QString, QByteArray> below;
    for (const auto &[name, bytes] : files) {
        below.insert(QStringLiteral("bin/") + name, bytes);
    }
    return below;
}

struct StepCrash {};

// How the game folder is seen: a plain folder, or through an overlay with the game in its lower
// layer.
enum class Layout { plain, overlay };

// What follows the crash or the failure: the clean-up of the next application start, a start in
// 2D, a start with the mod and its end.
enum class Next { startUp, start2D, start };

class ModFolderIdentityTest : public test::ModPlacementFixture {
protected:
    struct Disks {
        // The game's disk, or the download folder's, is a small one.
        bool smallGame = false;
        bool smallData = false;
    };

    // The game with the user's files in a folder of its own, seen as layout has it, and its
    // download folder holding the archive; false where no overlay can be mounted (whyNot says
    // why).
    bool freshGame(Layout layout, const Disks &disks, QString *whyNot) {
        m_overlay.reset();
        m_gameDisk.reset();
        m_dataDisk.reset();
        const QString base = m_dir.path() + QStringLiteral("/case") + QString::number(m_cases++);
        QString games = base + QStringLiteral("/games");
        if (disks.smallGame) {
            m_gameDisk = std::make_unique<test::SmallDisk>(games, 4 << 20);
            if (!m_gameDisk->mounted()) {
                *whyNot = QStringLiteral("no small disk here (it needs CAP_SYS_ADMIN)");
                return false;
            }
        }
        if (layout == Layout::overlay) {
            m_overlay = std::make_unique<test::OverlayFolder>(games + QStringLiteral("/layers"));
            games = m_overlay->lower();
        }
        for (const auto &[name, bytes] : usersFiles()) {
            test::writeFileBytes(games + QStringLiteral("/Foo/bin/") + name, bytes);
        }
        if (m_overlay) {
            if (!m_overlay->mount()) {
                *whyNot = m_overlay->whyNot();
                return false;
            }
            games = m_overlay->merged();
        }
        m_install = games + QStringLiteral("/Foo");
        m_folder = m_install + QStringLiteral("/bin");
        const QString data = base + QStringLiteral("/data");
        if (disks.smallData) {
            m_dataDisk = std::make_unique<test::SmallDisk>(data, 64 << 10);
            if (!m_dataDisk->mounted()) {
                *whyNot = QStringLiteral("no small disk here (it needs CAP_SYS_ADMIN)");
                return false;
            }
        }
        m_download = data + QStringLiteral("/mod_7");
        QDir().mkpath(m_download);
        useArchive(test::typicalModEntries());
        return true;
    }

    // Room again on the small disks, as the user makes it.
    void makeRoom() const {
        for (test::SmallDisk *disk : {m_gameDisk.get(), m_dataDisk.get()}) {
            if (disk != nullptr) {
                ASSERT_TRUE(disk->resize(16 << 20));
            }
        }
    }

    bool remove() const { return removePlacedModFiles(m_download, m_folder, m_install); }

    void run(Next next) const {
        switch (next) {
        case Next::startUp:
            cleanupStalePlacements(QFileInfo(m_download).path(),
                                   [](const PlacedFolder &) { return GameRunState::notRunning; });
            break;
        case Next::start2D:
            EXPECT_TRUE(remove());
            break;
        case Next::start:
            ASSERT_TRUE(placeModFiles(job()).isEmpty());
            ASSERT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
            EXPECT_EQ(test::fileBytes(at(QStringLiteral("dxgi.dll"))), "MZ mod loader");
            EXPECT_TRUE(remove());
            break;
        }
    }

    // Every byte of the user's is at its name and none in the recovery folder; nothing else is in
    // the game (no byte of the mod, no part, no version file), and no record or stash is left.
    void expectTheUsersFilesBackAndNothingOfOurs() const {
        for (const auto &[name, bytes] : usersFiles()) {
            EXPECT_EQ(test::fileBytes(at(name)), bytes) << name.toStdString();
        }
        EXPECT_EQ(test::filesBelow(m_install), belowBin(usersFiles()));
        const QList<QByteArray> recovered =
            test::filesBelow(m_download + QLatin1Char('/') + kModRecoveryName).values();
        for (const auto &[name, bytes] : usersFiles()) {
            EXPECT_FALSE(recovered.contains(bytes)) << name.toStdString() << " went to the recovery folder";
        }
        EXPECT_TRUE(journalGone());
        EXPECT_FALSE(QFileInfo::exists(m_download + QLatin1Char('/') + kModStashFolder));
    }

    std::unique_ptr<test::SmallDisk> m_gameDisk;
    std::unique_ptr<test::SmallDisk> m_dataDisk;
    std::unique_ptr<test::OverlayFolder> m_overlay;
    int m_cases = 0;
};

// Throws StepCrash at the index-th part written beside its name (an archive entry, the version file).
void crashAtPart(int index) {
    setPartWrittenHook([index, written = 0](const QString &) mutable {
        if (written++ == index) {
            throw StepCrash{};
        }
    });
}

// Throws StepCrash at the first move that reaches step.
void crashAtMove(MoveStep at) {
    setMoveStepHook([at](MoveStep step) {
        if (step == at) {
            throw StepCrash{};
        }
    });
}

// Each step of a first placing and of its removal at the game's end stopped by a crash or failed
// on a full disk, then the next check: the user's files come back to their names, in a plain
// folder and where an overlay copied the folder up at our first write into it.
TEST_F(ModFolderIdentityTest, TheGamesFolderIsKnownAfterACrashOrAFailureAtEveryStep) {
    const test::TempLogFolder logs;
    const struct {
        const char *label;
        Disks disks;
        // From the start until the crash or the failure.
        std::function<void()> events;
    } steps[] = {
        {"killed after the placing, before the version file",
         {},
         [this] {
             ASSERT_TRUE(placeModFiles(job()).isEmpty());
         }},
        {"killed while the archive is unpacked",
         {},
         [this] {
             crashAtPart(1);
             EXPECT_THROW(placeModFiles(job()), StepCrash);
         }},
        {"killed while the game-end removal keeps a changed mod file",
         {},
         [this] {
             ASSERT_TRUE(placeModFiles(job()).isEmpty());
             ASSERT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
             test::writeFileBytes(at(QStringLiteral("addon/x.addon")), "settings saved by the add-on");
             crashAtMove(MoveStep::whole);
             EXPECT_THROW(remove(), StepCrash);
         }},
        {"killed while the game-end removal keeps a changed mod file, the folder recorded as it was "
         "before the placing",
         {},
         [this] {
             // As versions that took the identity only before the first write recorded it.
             const QString before = folderIdentityOf(m_folder);
             ASSERT_TRUE(placeModFiles(job()).isEmpty());
             ASSERT_TRUE(generatorModTagFile({m_install}, QStringLiteral("3")).isEmpty());
             std::optional<ModJournal> journal = loadModJournal(m_download);
             ASSERT_TRUE(journal && journal->folders.size() == 1);
             journal->folders.first().identity = before;
             ASSERT_TRUE(saveModJournal(m_download, *journal));
             test::writeFileBytes(at(QStringLiteral("addon/x.addon")), "settings saved by the add-on");
             crashAtMove(MoveStep::whole);
             EXPECT_THROW(remove(), StepCrash);
         }},
        {"killed while the first placing moves the user's files aside, one original deleted",
         {},
         [this] {
             crashAtMove(MoveStep::removed);
             EXPECT_THROW(placeModFiles(job()), StepCrash);
         }},
        {"the game's disk fills while the archive is unpacked",
         {true, false},
         [this] {
             setPartWrittenHook([this](const QString &) { ASSERT_TRUE(m_gameDisk->fill()); });
             EXPECT_EQ(placeModFiles(job()), QStringList{m_folder});
         }},
        {"the data disk fills once the archive is unpacked, before its record",
         {false, true},
         [this] {
             ASSERT_TRUE(m_dataDisk->resize(16 << 20));
             setPartWrittenHook([this](const QString &part) {
                 if (part.contains(QStringLiteral("x.addon"))) {
                     ASSERT_TRUE(m_dataDisk->fill());
                 }
             });
             EXPECT_EQ(placeModFiles(job()), QStringList{m_folder});
         }},
        {"the data disk fills while the user's files are copied aside",
         {false, true},
         [this] {
             EXPECT_EQ(placeModFiles(job()), QStringList{m_folder});
         }},
    };
    const Next nexts[] = {Next::startUp, Next::start2D, Next::start};
    const char *nextLabels[] = {"the application starts", "a start in 2D", "a start with the mod"};
    for (const Layout layout : {Layout::plain, Layout::overlay}) {
        for (const auto &step : steps) {
            for (const Next next : nexts) {
                SCOPED_TRACE(std::string(layout == Layout::plain ? "plain folder, " : "overlay, ") +
                             step.label + ", then " + nextLabels[static_cast<int>(next)]);
                QString whyNot;
                if (!freshGame(layout, step.disks, &whyNot)) {
                    GTEST_SKIP() << whyNot.toStdString();
                }
                step.events();
                setPartWrittenHook({});
                setMoveStepHook({});
                makeRoom();

                run(next);
                expectTheUsersFilesBackAndNothingOfOurs();
            }
        }
    }
    const QStringList madeAgain =
        logs.todayLines(QStringLiteral("main")).filter(QStringLiteral("was made again"));
    EXPECT_TRUE(madeAgain.isEmpty()) << madeAgain.join(QLatin1Char('\n')).toStdString();
}

// The version file cannot be written (its disk filled once the archive was unpacked): the placing
// fails and is taken back as any failed step is, the user's files back at their names.
class ModVersionFileTest : public test::ModFilesFixture {};

TEST_F(ModVersionFileTest, AVersionFileThatCannotBeWrittenFailsThePlacing) {
    serveList(test::currentList(game(101, QStringLiteral("Foo"), QStringLiteral("2310"))));
    installGame(QStringLiteral("2310"), QStringLiteral("Foo"));
    const QString installPath = install(QStringLiteral("Foo"));
    test::SmallDisk disk(installPath, 4 << 20);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk here (it needs CAP_SYS_ADMIN)";
    }
    // Small files: the take-back puts them where the mod's files were, on the full disk.
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("dxgi.dll"), "user's own dxgi"},
        {QStringLiteral("reshade-shaders/user.fx"), "user's shader"}};
    for (const auto &[name, bytes] : files) {
        test::writeFileBytes(installPath + QStringLiteral("/bin/") + name, bytes);
    }
    Windows3DModRepo &mods = startedWithFiles();
    ASSERT_EQ(test::await(mods.installMod(101)), ModResultEnum::success);
    // The last entry of the archive is written: the disk fills before the version file.
    setPartWrittenHook([&disk](const QString &part) {
        if (part.contains(QStringLiteral("x.addon"))) {
            ASSERT_TRUE(disk.fill());
        }
    });

    EXPECT_FALSE(test::await(mods.addModFileForGame(101)));
    setPartWrittenHook({});

    EXPECT_EQ(test::filesBelow(installPath), belowBin(files));
    EXPECT_FALSE(QFileInfo::exists(modDownloadDir(101) + QLatin1Char('/') + kModJournalName));
    EXPECT_FALSE(QFileInfo::exists(modDownloadDir(101) + QLatin1Char('/') + kModRecoveryName));
}

} // namespace
} // namespace stelo
