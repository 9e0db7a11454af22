/*
 * Tests how a game's configuration file is placed and taken back out. A destination is resolved
 * from a path kind and a relative path, and a stored copy is kept in our own data folder and may
 * be downloaded into it. The copy goes over the game's file while the user's file is kept aside
 * under a record, and a removal puts it back. The fixture builds rows for game 9 (and game 10
 * under another launcher) inside a temporary prefix, with a loopback server for downloads and a
 * synced folder outside every working folder. Most tests run copyGameConfigFiles, then change
 * files by hand, then run restoreUserConfigFiles. They then check the destination's bytes, what
 * went to the recovery folder, and that no record or part file stays.
 */
#include "manager/mod/game_config_files.h"
#include "manager/mod/safe_file_ops.h"
#include "mod/loopback_server.h"
#include "support/await.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/temp_log_folder.h"
#include "support/undeletable_file.h"
#include "utils/windows/windows_utils.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace stelo {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh fixture, so every folder below starts empty; tests that loop over cases
// clear the install folder and the mod_9 data folder themselves at the top of each case.
class GameConfigFilesTest : public ::testing::Test {
protected:
    // Builds game 9 on platform 1 with platform id "570", configuration file turned on, and the
    // given path kind and relative path; either may be nullopt to make a row with no configuration
    // path at all.
    GamePair pair(std::optional<qint64> pathType, std::optional<QString> relative) {
        SteloGameDao row(9, QStringLiteral("Night Tram"), 1, 0, 0);
        row.platformGameId = QStringLiteral("570");
        row.useConfigFile = true;
        row.configPathType = pathType;
        row.configRelativePath = std::move(relative);
        LocalApp app(QStringLiteral("570"), QStringLiteral("Night Tram"), QString());
        // The install folder is only named here, not created; tests that need it on disk make it
        // themselves.
        app.installPath = install();
        return {row, app};
    }
    // Kind 1 resolves against this folder, as the bases map in the first test shows.
    QString install() { return m_logs.prefix().driveC() + QStringLiteral("/Games/NightTram"); }
    // The same game under another launcher, listed as a game of its own, whose settings go to the
    // same place in Documents.
    GamePair otherLauncher(const QString &relative) {
        // Game 10 on platform 2 with platform id "nighttram", always of kind 4 (Documents), so
        // with the same relative path it reaches the same file as pair(4, relative); it sets no
        // install path.
        SteloGameDao row(10, QStringLiteral("Night Tram"), 2, 0, 0);
        row.platformGameId = QStringLiteral("nighttram");
        row.useConfigFile = true;
        row.configPathType = 4;
        row.configRelativePath = relative;
        LocalApp app(QStringLiteral("nighttram"), QStringLiteral("Night Tram"), QString());
        return {row, app};
    }
    // The stored copy's folder combines game id, platform and platform id: for pair() that is
    // "mod_9/1_570", and for otherLauncher() the tests use "mod_10/2_nighttram". The file inside
    // it takes the relative path's last part, e.g. "Saved/Config/Engine.ini" gives
    // ".../mod_9/1_570/Engine.ini".
    static QString store(const QString &name) {
        return WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/1_570")) + QLatin1Char('/') + name;
    }

    // The text a link at path holds, "" when there is none.
    static QString linkAt(const QString &path) {
        // The error_code overload keeps a regular file or a missing path from throwing, and the
        // link's text comes back as stored, so a relative link compares as relative.
        std::error_code error;
        return QString::fromStdString(std::filesystem::read_symlink(path.toStdString(), error).string());
    }
    // Every file our own data folder keeps of the games' configurations: the kept files, records
    // and recovered files of games 9 and 10.
    static QMap<QString, QByteArray> ownFiles() {
        // Keys are prefixed with game and folder, e.g. "mod_9/recovered/0/Engine.ini". The stored
        // copies in "mod_9/1_570" are not read, so a test can expect this map to be empty while
        // stored copies remain.
        QMap<QString, QByteArray> files;
        for (const QString &game : {QStringLiteral("mod_9"), QStringLiteral("mod_10")}) {
            for (const QString &folder : {QStringLiteral("user_config"), QStringLiteral("recovered")}) {
                const QString path = WindowsUtils::getOwnDataDir(game + QLatin1Char('/') + folder);
                // filesBelow keys each file by its path relative to the folder, as the recovery
                // expectations such as "0/Engine.ini" show.
                const QMap<QString, QByteArray> below = test::filesBelow(path);
                for (auto file = below.cbegin(); file != below.cend(); ++file) {
                    files.insert(game + QLatin1Char('/') + folder + QLatin1Char('/') + file.key(),
                                 file.value());
                }
            }
        }
        return files;
    }

    // Owns the temporary prefix (drive C, user profile, Documents) and the log folder whose lines
    // todayLines reads by log name.
    test::TempLogFolder m_logs;
    // A synced folder of the user's, outside every folder we work in.
    QTemporaryDir m_sync;
    // Serves a body under a name and counts requests per name; a name never served fails to
    // download, which the tests use as a failed download.
    test::LoopbackServer m_server;
    // Passed to downloadConfig and reconfigureGame for every download in these tests.
    QNetworkAccessManager m_network;
};

// Runs every path kind against every relative path. Only a known kind with a plain relative path
// yields a destination, a copy and the copied code. Parent steps, absolute paths and a drive path
// yield none, and kind 8 and a missing kind count as unknown.
TEST_F(GameConfigFilesTest, DestinationStoredCopyAndCodeOfEachKindAndPath) {
    test::TempPrefix &prefix = m_logs.prefix();
    const QString profile = prefix.userProfile();
    // Kinds 1 to 7 each resolve against one of these bases; 8 has no entry, so it is expected to
    // behave like no kind at all.
    const std::map<qint64, QString> bases = {
        {1, install()},
        {2, profile + QStringLiteral("/AppData/Local")},
        {3, profile + QStringLiteral("/AppData/Roaming")},
        {4, prefix.documents()},
        {5, profile + QStringLiteral("/AppData/LocalLow")},
        {6, profile},
        {7, prefix.driveC()},
    };
    const std::optional<qint64> kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, std::nullopt};
    const QString relatives[] = {QStringLiteral("Saved/Config/Engine.ini"),
                                 QStringLiteral("Saved/Config/"),
                                 QStringLiteral(".."),
                                 QStringLiteral("../../x"),
                                 QStringLiteral("/etc/x.ini"),
                                 QStringLiteral("C:\\x")};
    for (const std::optional<qint64> kind : kinds) {
        for (const QString &relative : relatives) {
            const QString label = QStringLiteral("kind %1, %2")
                                      .arg(kind ? QString::number(*kind) : QStringLiteral("none"), relative);
            GamePair each = pair(kind, relative);
            // For example kind 8 is not in bases, so known is false and every relative path for it
            // must give no destination and configNoPath.
            const bool known = kind && bases.count(*kind) > 0;
            const bool good = known && relative == QLatin1String("Saved/Config/Engine.ini");
            const std::optional<QString> destination = gameConfigDestFilePath(each);
            if (good) {
                EXPECT_EQ(destination, bases.at(*kind) + QStringLiteral("/Saved/Config/Engine.ini"))
                    << label.toStdString();
                // The stored copy and the destination's parent exist only in the good case, so
                // there the copy can succeed; an unset store path is never dereferenced, since
                // good implies the plain file name.
                test::writeFileBytes(*gameConfigStorePath(each.first), "[3D]\nDepth=1\n");
                QDir().mkpath(bases.at(*kind) + QStringLiteral("/Saved/Config"));
            } else if (!known || relative != QLatin1String("Saved/Config/")) {
                EXPECT_FALSE(destination) << label.toStdString();
            }
            // One row in gives one row out, carrying the state code the copy set on it.
            const QList<GamePair> result = test::await(copyGameConfigFiles({each}));
            ASSERT_EQ(result.size(), 1) << label.toStdString();
            EXPECT_EQ(result.first().first.configStateCode, good ? configCopied : configNoPath)
                << label.toStdString();
            if (good) {
                EXPECT_EQ(test::fileBytes(*destination), "[3D]\nDepth=1\n") << label.toStdString();
            }
        }
    }
    // The store path takes the relative path's last name ("Engine.ini"); a relative path ending in
    // a slash has no last name and so no store path.
    EXPECT_EQ(gameConfigStorePath(pair(4, QStringLiteral("Saved/Config/Engine.ini")).first),
              store(QStringLiteral("Engine.ini")));
    EXPECT_FALSE(gameConfigStorePath(pair(4, QStringLiteral("Saved/Config/")).first));
}

// A platform id that is empty, a dot entry or holds a separator of either kind cannot name the
// stored copy's folder, so no store path comes back for it.
TEST_F(GameConfigFilesTest, StoredCopyNeedsPlainNames) {
    GamePair each = pair(4, QStringLiteral("Engine.ini"));
    for (const char *id : {"..", ".", "", "a/b", "a\\b"}) {
        each.first.platformGameId = QString::fromUtf8(id);
        EXPECT_FALSE(gameConfigStorePath(each.first)) << id;
    }
    // With "../../.." as the platform id, the download is refused before any request is made: the
    // server sees zero requests even though it serves the file.
    each.first.platformGameId = QStringLiteral("../../..");
    each.first.configUrl = m_server.url(QStringLiteral("Engine.ini"));
    m_server.serve(QStringLiteral("Engine.ini"), "x");
    EXPECT_FALSE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)));
    EXPECT_EQ(m_server.requests(QStringLiteral("Engine.ini")), 0);
}

// Walks one row through its failure codes in order: no stored copy, then no destination folder,
// then a good copy, then a folder in the destination's place. It ends with a row whose
// configuration file is turned off.
TEST_F(GameConfigFilesTest, CodesThreeTwoZeroAndFour) {
    GamePair each = pair(1, QStringLiteral("Saved/Config/Engine.ini"));
    // With no stored copy on disk the copy reports configFileDownloadFailed, not a missing folder.
    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode,
              configFileDownloadFailed);

    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "settings");
    // The stored copy now exists, but install/Saved/Config does not, so the code is
    // configMissingDestDir.
    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode, configMissingDestDir);
    EXPECT_FALSE(QFileInfo::exists(install() + QStringLiteral("/Saved/Config")))
        << "the parent is never created";

    QDir().mkpath(install() + QStringLiteral("/Saved/Config"));
    test::writeFileBytes(install() + QStringLiteral("/Saved/Config/Engine.ini"), "old user settings");
    // Owner read and write only, so the check below can tell whether the replaced file kept its
    // permissions or took new ones.
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(install() + QStringLiteral("/Saved/Config/Engine.ini"), ownerOnly));
    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Saved/Config/Engine.ini")), "settings");
    EXPECT_EQ(QFile::permissions(install() + QStringLiteral("/Saved/Config/Engine.ini")), ownerOnly)
        << "the replaced file's permissions stay";
    // Only Engine.ini may be listed: the copy goes through a temporary file that must be gone
    // afterwards.
    EXPECT_TRUE(QDir(install() + QStringLiteral("/Saved/Config")).entryList(QDir::Files) ==
                QStringList{QStringLiteral("Engine.ini")})
        << "no temporary file is left beside it";

    QFile::remove(install() + QStringLiteral("/Saved/Config/Engine.ini"));
    // A non-empty folder named like the destination cannot be replaced by a file, so the copy
    // fails with configCopyFailed.
    QDir().mkpath(install() + QStringLiteral("/Saved/Config/Engine.ini/in-the-way"));
    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode, configCopyFailed);

    const QStringList lines = m_logs.todayLines(QStringLiteral("gameConfig"));
    // The failure is logged to the gameConfig log as a line holding both "copy gameConfig " and "
    // error".
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.contains(QStringLiteral("copy gameConfig ")) && line.contains(QStringLiteral(" error"));
    })) << lines.join(QLatin1Char('\n')).toStdString();

    // A row with its configuration file turned off is left out of the result altogether.
    each.first.useConfigFile = false;
    EXPECT_TRUE(test::await(copyGameConfigFiles({each})).isEmpty());
}

// The destination's folders and file exist on disk in other letter cases; the resolved destination
// takes the case found on disk, as a case-insensitive file system would open that file.
TEST_F(GameConfigFilesTest, DestinationMatchesTheCaseOnDisk) {
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "settings");
    // writeFileBytes makes the missing folders here too, since the destination below is expected
    // to exist.
    test::writeFileBytes(install() + QStringLiteral("/saved/CONFIG/engine.INI"), "old user settings");
    const GamePair each = pair(1, QStringLiteral("Saved/Config/Engine.ini"));
    EXPECT_EQ(gameConfigDestFilePath(each), install() + QStringLiteral("/saved/CONFIG/engine.INI"));

    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/saved/CONFIG/engine.INI")), "settings");
    EXPECT_EQ(QDir(install() + QStringLiteral("/saved/CONFIG")).entryList(QDir::Files),
              QStringList{QStringLiteral("engine.INI")})
        << "the file Windows would open is replaced, no second one is made";
}

// Downloads land in the stored copy; the first call runs with no address set yet and reports
// success.
TEST_F(GameConfigFilesTest, DownloadThroughTmp) {
    GamePair each = pair(4, QStringLiteral("Saved/Engine.ini"));
    EXPECT_TRUE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)))
        << "no address: nothing to download";

    m_server.serve(QStringLiteral("Engine.ini"), "downloaded settings");
    each.first.configUrl = m_server.url(QStringLiteral("Engine.ini"));
    EXPECT_TRUE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)));
    EXPECT_EQ(test::fileBytes(store(QStringLiteral("Engine.ini"))), "downloaded settings");

    // A name the server does not serve fails: the earlier stored copy keeps its bytes and no
    // Engine.ini.tmp is left beside it.
    each.first.configUrl = m_server.url(QStringLiteral("absent.ini"));
    EXPECT_FALSE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)));
    EXPECT_EQ(test::fileBytes(store(QStringLiteral("Engine.ini"))), "downloaded settings");
    EXPECT_FALSE(QFileInfo::exists(store(QStringLiteral("Engine.ini.tmp"))));

    each.first.configUrl = QString();
    EXPECT_FALSE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)));
}

// An empty md5 accepts any download. The hex md5 of the body is accepted in lower or upper case.
// Any other value, or the right one cut to 31 characters, is refused and keeps the earlier copy;
// each case restores "earlier settings" first.
TEST_F(GameConfigFilesTest, ADownloadWhoseMd5DiffersKeepsTheEarlierCopy) {
    GamePair each = pair(4, QStringLiteral("Saved/Engine.ini"));
    m_server.serve(QStringLiteral("Engine.ini"), "downloaded settings");
    each.first.configUrl = m_server.url(QStringLiteral("Engine.ini"));
    // The md5 of the served body as 32 lowercase hex characters; md5.left(31) drops one, so a
    // match on a prefix would wrongly accept it.
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash("downloaded settings", QCryptographicHash::Md5).toHex());
    struct Case {
        QString md5;
        bool taken;
    };
    const Case cases[] = {
        {QString(), true},     {md5, true},
        {md5.toUpper(), true}, {QStringLiteral("00112233445566778899aabbccddeeff"), false},
        {md5.left(31), false},
    };
    for (const Case &c : cases) {
        test::writeFileBytes(store(QStringLiteral("Engine.ini")), "earlier settings");
        EXPECT_EQ(test::await(downloadConfig(&m_network, each.first, c.md5, 60s)), c.taken)
            << c.md5.toStdString();
        EXPECT_EQ(test::fileBytes(store(QStringLiteral("Engine.ini"))),
                  c.taken ? "downloaded settings" : "earlier settings")
            << c.md5.toStdString();
        // Whether taken or refused, the temporary download file must be gone.
        EXPECT_FALSE(QFileInfo::exists(store(QStringLiteral("Engine.ini.tmp"))));
    }

    // A reconfigure whose download fails its md5 check does not move the row to the list's version
    // 2; the earlier stored copy is copied to the destination instead.
    GamePair installed = pair(1, QStringLiteral("Engine.ini"));
    QDir().mkpath(install());
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "earlier settings");
    SteloGameDao listRow = installed.first;
    listRow.configVersion = 2;
    listRow.configUrl = m_server.url(QStringLiteral("Engine.ini"));
    // The list row brings version 2 and a served address, but the md5 passed cannot match the
    // served body.
    const ConfigReconfigure outcome = test::await(reconfigureGame(
        &m_network, installed, listRow, QStringLiteral("0123456789abcdef0123456789abcdef"), 1ms, 60s));
    EXPECT_FALSE(outcome.row.configVersion.has_value()) << "the list's version is not taken over";
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Engine.ini")), "earlier settings");
}

// Keeps the user's file aside on the first copy only: after a second copy of version 2, the
// removal still brings back the user's settings, not version 1.
TEST_F(GameConfigFilesTest, TheFirstCopyKeepsTheUsersFileAsideAndTheRemovalPutsItBack) {
    const QString destination = install() + QStringLiteral("/Saved/Engine.ini");
    GamePair withFile = pair(1, QStringLiteral("Saved/Engine.ini"));
    test::writeFileBytes(destination, "user's settings");
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "version 1");
    EXPECT_EQ(test::await(copyGameConfigFiles({withFile})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(destination), "version 1");
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "version 2");
    EXPECT_EQ(test::await(copyGameConfigFiles({withFile})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(destination), "version 2");

    // An empty result means every row was restored; the result lists rows that could not be.
    EXPECT_TRUE(test::await(restoreUserConfigFiles({withFile.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
    // A second removal finds no record and leaves the destination as it is.
    EXPECT_TRUE(test::await(restoreUserConfigFiles({withFile.first})).isEmpty()) << "nothing kept any more";
    EXPECT_EQ(test::fileBytes(destination), "user's settings");

    // Without a file of the user's, the game's settings stay as the mod left them.
    GamePair without = pair(1, QStringLiteral("Other.ini"));
    // Other.ini had no file of the user's before the copy, so no record keeps anything for it.
    test::writeFileBytes(store(QStringLiteral("Other.ini")), "mod settings");
    EXPECT_EQ(test::await(copyGameConfigFiles({without})).first().first.configStateCode, configCopied);
    EXPECT_TRUE(test::await(restoreUserConfigFiles({without.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Other.ini")), "mod settings");

    // A user's file that cannot be kept aside is not replaced; a kept file that cannot go back
    // stays kept for a later removal.
    const QString keptFolder = WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/user_config"));
    // A plain file in place of the user_config folder leaves nowhere to keep the user's file, so
    // the copy fails and the user's file is not replaced.
    ASSERT_TRUE(QDir(keptFolder).removeRecursively());
    test::writeFileBytes(keptFolder, "in the way");
    EXPECT_EQ(test::await(copyGameConfigFiles({withFile})).first().first.configStateCode, configCopyFailed);
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
    QFile::remove(keptFolder);
    EXPECT_EQ(test::await(copyGameConfigFiles({withFile})).first().first.configStateCode, configCopied);
    // A folder in the destination's place keeps the kept file from going back, and the removal
    // reports the one row it could not restore.
    QFile::remove(destination);
    QDir().mkpath(destination + QStringLiteral("/in-the-way"));
    EXPECT_EQ(test::await(restoreUserConfigFiles({withFile.first})).size(), 1);
    // With the folder gone, the record left by the failed removal lets the next removal restore
    // the user's file.
    QDir(destination).removeRecursively();
    EXPECT_TRUE(test::await(restoreUserConfigFiles({withFile.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
}

// The list changes the relative path between two copies. When the new path is another file, the
// old place gets the user's file back at once, and the new place keeps its own user's file under a
// separate record. When only the letter case differs, both paths name one destination.
TEST_F(GameConfigFilesTest, TheUsersFileIsKeptPerDestinationWhenTheListMovesOrRenamesIt) {
    struct Case {
        const char *name;
        QString before;
        QString after;
        bool samePlace;
    };
    const Case cases[] = {
        {"moved to another folder", QStringLiteral("Saved/Engine.ini"), QStringLiteral("Config/Engine.ini"),
         false},
        {"renamed", QStringLiteral("Saved/Engine.ini"), QStringLiteral("Saved/Game.ini"), false},
        {"named in another case", QStringLiteral("Saved/Engine.ini"), QStringLiteral("SAVED/engine.INI"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(install()).removeRecursively();
        QDir(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9"))).removeRecursively();
        const QString oldPlace = install() + QLatin1Char('/') + c.before;
        const QString newPlace = install() + QLatin1Char('/') + c.after;
        test::writeFileBytes(oldPlace, "user's settings at the old place");
        if (!c.samePlace) {
            test::writeFileBytes(newPlace, "user's settings at the new place");
        }
        const GamePair before = pair(1, c.before);
        const GamePair after = pair(1, c.after);
        // The stored copy takes the relative path's last name, so a renamed file ("Game.ini") gets
        // a stored copy of its own.
        test::writeFileBytes(store(c.before.section(QLatin1Char('/'), -1)), "list settings 1");
        ASSERT_EQ(test::await(copyGameConfigFiles({before})).first().first.configStateCode, configCopied);
        ASSERT_EQ(test::fileBytes(oldPlace), "list settings 1");

        test::writeFileBytes(store(c.after.section(QLatin1Char('/'), -1)), "list settings 2");
        ASSERT_EQ(test::await(copyGameConfigFiles({after})).first().first.configStateCode, configCopied);
        // A different case is the same destination, so the second copy simply goes over the first.
        if (c.samePlace) {
            EXPECT_EQ(test::fileBytes(oldPlace), "list settings 2");
        } else {
            EXPECT_EQ(test::fileBytes(newPlace), "list settings 2");
            EXPECT_EQ(test::fileBytes(oldPlace), "user's settings at the old place")
                << "the old place comes back";
        }

        EXPECT_TRUE(test::await(restoreUserConfigFiles({after.first})).isEmpty());
        EXPECT_EQ(test::fileBytes(oldPlace), "user's settings at the old place");
        if (!c.samePlace) {
            EXPECT_EQ(test::fileBytes(newPlace), "user's settings at the new place");
        }
        // Every record of both destinations has ended once the removal is done.
        EXPECT_TRUE(QDir(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/user_config")))
                        .entryList(QDir::Files)
                        .isEmpty());
    }
}

// The game (or the user in it) changes its settings while the mod's configuration is in: what
// the user changed is never lost. A reconfigure or an update copies over our own copy only, a
// removal puts the user's original back over our copy only; a file changed since goes to the
// game's recovery folder first, or, with no original to come back, stays where it is. A record of
// an earlier version knows no hash: a file there counts as ours only when it holds the very bytes
// about to be copied.
TEST_F(GameConfigFilesTest, SettingsChangedWhileTheModsConfigurationIsInSurvive) {
    // What happens after the first copy: the copy runs again, the removal runs, or the list moves
    // the file to Config/Engine.ini.
    enum class Action { reconfigure, remove, listMoves };
    using enum Action;
    const QByteArray user = "user's settings";
    const QByteArray ours = "list settings 1";
    const QByteArray update = "list settings 2";
    const QByteArray edited = "settings the game changed";
    // An empty value means no file: no original before the copy, no change by the game, or no new
    // stored copy.
    const QByteArray none;
    const struct {
        const char *label;
        // The user's file before the first copy, whether its record is one of an earlier version
        // (an old record, without hash), and what the game wrote over our copy since ("": none).
        QByteArray original;
        bool earlier;
        QByteArray change;
        Action action;
        // The stored copy that a reconfigure copies ("" for the first one again).
        QByteArray stored;
        // after is the destination's bytes once the action ran; atEnd is its bytes after the final
        // removal; recovered is the sorted contents of the recovery folder.
        QByteArray after;
        QByteArray atEnd;
        QList<QByteArray> recovered;
    } cases[] = {
        {"reconfigure after a change", user, false, edited, reconfigure, none, ours, user, {edited}},
        {"update after a change", user, false, edited, reconfigure, update, update, user, {edited}},
        {"reconfigure without a change", user, false, none, reconfigure, none, ours, user, {}},
        {"update without a change", user, false, none, reconfigure, update, update, user, {}},
        {"removal after a change", user, false, edited, remove, none, user, user, {edited}},
        {"removal without a change", user, false, none, remove, none, user, user, {}},
        {"list moves it after a change", user, false, edited, listMoves, none, user, user, {edited}},
        {"no original, removal after a change", none, false, edited, remove, none, edited, edited, {}},
        {"old record, reconfigure without a change", user, true, none, reconfigure, none, ours, user, {}},
        {"old record, a change, reconfigure", user, true, edited, reconfigure, none, ours, user, {edited}},
        {"old record, update without a change", user, true, none, reconfigure, update, update, user, {ours}},
        {"old record, removal after a change", user, true, edited, remove, none, user, user, {edited}},
        {"old record, removal without a change", user, true, none, remove, none, user, user, {ours}},
    };
    const QString destination = install() + QStringLiteral("/Saved/Engine.ini");
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    const QString recovery = WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/recovered"));
    const QString records = WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/user_config"));
    for (const auto &each : cases) {
        SCOPED_TRACE(each.label);
        QDir(install()).removeRecursively();
        QDir(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9"))).removeRecursively();
        QDir().mkpath(install() + QStringLiteral("/Saved"));
        if (!each.original.isEmpty()) {
            test::writeFileBytes(destination, each.original);
        }
        test::writeFileBytes(store(QStringLiteral("Engine.ini")), ours);
        ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
        ASSERT_EQ(test::fileBytes(destination), ours);
        if (each.earlier) {
            // Taking "copied" out of each record turns it into one of an earlier version; that
            // field holds the SHA-256 hex of the copied bytes, as the hand-made record in the
            // two-games test shows.
            for (const QString &name : QDir(records).entryList({QStringLiteral("*.user.json")})) {
                QJsonObject record =
                    QJsonDocument::fromJson(test::fileBytes(records + QLatin1Char('/') + name)).object();
                record.remove(QStringLiteral("copied"));
                test::writeFileBytes(records + QLatin1Char('/') + name, QJsonDocument(record).toJson());
            }
        }
        // The game's change goes in after the record is made, so the record still describes the
        // first copy.
        if (!each.change.isEmpty()) {
            test::writeFileBytes(destination, each.change);
        }

        switch (each.action) {
        case reconfigure:
            if (!each.stored.isEmpty()) {
                test::writeFileBytes(store(QStringLiteral("Engine.ini")), each.stored);
            }
            EXPECT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode,
                      configCopied);
            break;
        case remove:
            EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
            break;
        // The moved copy writes ours at Config/Engine.ini; the old place's own content is then
        // settled by the rules of a removal, as the expected after values show.
        case listMoves: {
            QDir().mkpath(install() + QStringLiteral("/Config"));
            const GamePair moved = pair(1, QStringLiteral("Config/Engine.ini"));
            EXPECT_EQ(test::await(copyGameConfigFiles({moved})).first().first.configStateCode, configCopied);
            EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Config/Engine.ini")), ours);
            break;
        }
        }
        EXPECT_EQ(test::fileBytes(destination), each.after);

        // A final removal runs in every case, so after remove this is a second removal, which must
        // find nothing left to do.
        EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
        EXPECT_EQ(test::fileBytes(destination), each.atEnd);
        // Recovered files sit in numbered subfolders; only their contents are compared, sorted so
        // the folder numbering does not matter.
        QList<QByteArray> recovered = test::filesBelow(recovery).values();
        std::sort(recovered.begin(), recovered.end());
        EXPECT_EQ(recovered, each.recovered);
        EXPECT_TRUE(QDir(records).entryList(QDir::Files).isEmpty()) << "every record ended";
    }
}

// The game changes its settings in two sessions of the mod's configuration: each change is kept
// in the recovery folder at a name of its own, never over the other, and the log names where each
// went.
TEST_F(GameConfigFilesTest, EveryChangeKeptInTheRecoveryFolderStays) {
    // The first change is found by the second copy and recovered into subfolder 0. The second
    // change is found by the removal and goes into subfolder 1. The user's original still comes
    // back at the end.
    const QString destination = install() + QStringLiteral("/Saved/Engine.ini");
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    const QString recovery = WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/recovered"));
    test::writeFileBytes(destination, "user's settings");
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings");
    ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
    test::writeFileBytes(destination, "the game's first change");
    ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
    test::writeFileBytes(destination, "the game's second change");
    EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());

    EXPECT_EQ(test::fileBytes(destination), "user's settings");
    const QMap<QString, QByteArray> kept = {{QStringLiteral("0/Engine.ini"), "the game's first change"},
                                            {QStringLiteral("1/Engine.ini"), "the game's second change"}};
    EXPECT_EQ(test::filesBelow(recovery), kept);
    // The recovery message may land in either log, so both are searched for the full path each
    // change went to.
    const QString lines =
        (m_logs.todayLines(QStringLiteral("main")) + m_logs.todayLines(QStringLiteral("gameConfig")))
            .join(QLatin1Char('\n'));
    for (const QString &name : kept.keys()) {
        EXPECT_TRUE(lines.contains(QStringLiteral(" was kept in ") + recovery + QLatin1Char('/') + name))
            << name.toStdString() << "\n"
            << lines.toStdString();
    }
}

// A settings file the user keeps in a synced folder and links into the game's settings folder:
// while the mod's configuration is in, it replaces the link itself; at the removal the link comes
// back with its very text, and the synced file is never written, whatever happens in between.
TEST_F(GameConfigFilesTest, ALinkTheUserMadeStaysALinkAndTheFileItLeadsToIsNeverWritten) {
    // What happens to the destination between the copy and the removal: nothing, a list update
    // copied over ours, an edit by the game, or the user putting the link back.
    enum class Between { nothing, listUpdate, gameChanges, userLinksAgain };
    using enum Between;
    const QString folder = install() + QStringLiteral("/Saved");
    const QString destination = folder + QStringLiteral("/Engine.ini");
    const QString synced = m_sync.path() + QStringLiteral("/Engine.ini");
    const QByteArray user = "user's synced settings";
    const QByteArray ours = "list settings 1";
    const QByteArray update = "list settings 2";
    const QByteArray edited = "settings the game changed";
    // A fixed modification time lets the checks catch any write to the synced file, even one that
    // writes the same bytes again.
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    const struct {
        const char *label;
        QString link;
        Between between;
        QList<QByteArray> recovered;
    } cases[] = {
        {"a link to a synced file", synced, nothing, {}},
        {"a relative link", QDir(folder).relativeFilePath(synced), nothing, {}},
        {"a link into a synced folder not there now",
         m_sync.path() + QStringLiteral("/away/Engine.ini"),
         nothing,
         {}},
        {"an update while the configuration is in", synced, listUpdate, {}},
        {"the game changes its settings while the configuration is in", synced, gameChanges, {edited}},
        {"the user links the file again while the configuration is in", synced, userLinksAgain, {}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.label);
        QDir(install()).removeRecursively();
        QDir(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9"))).removeRecursively();
        test::writeFileBytes(synced, user);
        QFile stamped(synced);
        ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stamped.setFileTime(stamp, QFileDevice::FileModificationTime));
        stamped.close();
        QDir().mkpath(folder);
        // The link's text is stored exactly as given, so linkAt later compares that very text.
        std::filesystem::create_symlink(each.link.toStdString(), destination.toStdString());
        test::writeFileBytes(store(QStringLiteral("Engine.ini")), ours);
        // Checks bytes, modification time, and that no second file appeared in the synced folder,
        // such as a temporary file beside the target.
        const auto expectSyncedUntouched = [&] {
            EXPECT_EQ(test::fileBytes(synced), user);
            EXPECT_EQ(QFileInfo(synced).lastModified().toUTC().toString(Qt::ISODateWithMs),
                      stamp.toString(Qt::ISODateWithMs));
            EXPECT_EQ(QDir(m_sync.path()).entryList(QDir::Files), QStringList{QStringLiteral("Engine.ini")});
        };

        ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
        // The copy replaced the link with a regular file instead of writing through it into the
        // synced file.
        EXPECT_EQ(linkAt(destination), QString()) << "our file stands in the link's place";
        EXPECT_EQ(test::fileBytes(destination), ours);
        expectSyncedUntouched();
        switch (each.between) {
        case nothing:
            break;
        case listUpdate:
            test::writeFileBytes(store(QStringLiteral("Engine.ini")), update);
            ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode,
                      configCopied);
            EXPECT_EQ(test::fileBytes(destination), update);
            break;
        case gameChanges:
            // The game writes over our regular file, not the link, so only our copy is touched and
            // its change is expected in the recovery folder.
            test::writeFileBytes(destination, edited);
            break;
        case userLinksAgain:
            QFile::remove(destination);
            // A fresh link of the user's in place of our copy is replaced again by the next copy,
            // and the synced file still stays untouched.
            std::filesystem::create_symlink(each.link.toStdString(), destination.toStdString());
            ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode,
                      configCopied);
            EXPECT_EQ(linkAt(destination), QString());
            EXPECT_EQ(test::fileBytes(destination), ours);
            break;
        }
        expectSyncedUntouched();

        EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
        EXPECT_EQ(linkAt(destination), each.link) << "the very link is back";
        // Hidden and System entries are listed too, so a leftover part or stray link beside
        // Engine.ini would show.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  QStringList{QStringLiteral("Engine.ini")});
        expectSyncedUntouched();
        // Apart from a recovered change of the game's, nothing of ours stays: no record, no kept
        // file.
        QList<QByteArray> left = ownFiles().values();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, each.recovered) << "no record, no kept file, nothing of ours recovered";
    }
}

// One game under two launchers, listed as two games whose settings go to one place in Documents:
// once both mods are out, in any order, the user's own file or link is back at its name and no
// configuration of the mods is left, neither there nor in our folders. Records that an earlier
// version left (the second game kept the first one's copy as the user's) end the same way.
TEST_F(GameConfigFilesTest, TwoGamesWithOneDestinationLeaveTheUsersFileOnceBothAreOut) {
    // The order in which the two mods come out, including both in one call, both at once, and the
    // first one updating after the second copied.
    enum class Out { steamFirst, epicFirst, together, atOnce, steamUpdatesThenFirst };
    using enum Out;
    const QString relative = QStringLiteral("My Games/NightTram/Engine.ini");
    const QString destination = m_logs.prefix().documents() + QLatin1Char('/') + relative;
    const QString synced = m_sync.path() + QStringLiteral("/Engine.ini");
    const QString epicStore =
        WindowsUtils::getOwnDataDir(QStringLiteral("mod_10/2_nighttram")) + QStringLiteral("/Engine.ini");
    const QByteArray user = "user's settings";
    const QByteArray steamSettings = "steam list settings";
    const QByteArray epicSettings = "epic list settings";
    const QByteArray steamUpdate = "steam list settings 2";
    // Kind 4 with this relative path resolves into Documents; otherLauncher uses kind 4 too, so
    // both rows share one destination.
    const GamePair steam = pair(4, relative);
    const GamePair epic = otherLauncher(relative);
    const struct {
        const char *label;
        bool link;
        bool earlierRecords;
        Out out;
    } cases[] = {
        {"the first game out first", false, false, steamFirst},
        {"the second game out first", false, false, epicFirst},
        {"both out in one removal", false, false, together},
        {"both out at once, each removal on its own worker", false, false, atOnce},
        {"a link, both out at once", true, false, atOnce},
        {"the first game updates after the second copied, then goes first", false, false,
         steamUpdatesThenFirst},
        {"a link, the first game out first", true, false, steamFirst},
        {"a link, the second game out first", true, false, epicFirst},
        {"earlier records, the first game out first", false, true, steamFirst},
        {"earlier records, the second game out first", false, true, epicFirst},
    };
    // Copies one game's configuration and returns the state code of its only result row.
    const auto copy = [](const GamePair &game) {
        return test::await(copyGameConfigFiles({game})).first().first.configStateCode;
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.label);
        // Only the My Games folder is cleared, since this destination lives in Documents and not
        // in the install folder.
        QDir(m_logs.prefix().documents() + QStringLiteral("/My Games")).removeRecursively();
        for (const char *game : {"mod_9", "mod_10"}) {
            QDir(WindowsUtils::getOwnDataDir(QString::fromLatin1(game))).removeRecursively();
        }
        QDir().mkpath(QFileInfo(destination).path());
        test::writeFileBytes(synced, user);
        if (each.link) {
            std::filesystem::create_symlink(synced.toStdString(), destination.toStdString());
        } else {
            test::writeFileBytes(destination, user);
        }
        test::writeFileBytes(store(QStringLiteral("Engine.ini")), steamSettings);
        test::writeFileBytes(epicStore, epicSettings);

        // The first game's copy keeps the user's file or link aside; the second game's copy then
        // finds the first one's copy at the destination.
        ASSERT_EQ(copy(steam), configCopied);
        if (each.earlierRecords) {
            // As an earlier version left it: the second game kept the first one's copy aside.
            const QString key = QString::fromLatin1(
                QCryptographicHash::hash(destination.toLower().toUtf8(), QCryptographicHash::Sha1).toHex());
            const QString records = WindowsUtils::getOwnDataDir(QStringLiteral("mod_10/user_config"));
            // The record says the second game copied its own settings (SHA-256 hex) after keeping
            // the first game's copy as if it were the user's file.
            const QString copied = QString::fromLatin1(
                QCryptographicHash::hash(epicSettings, QCryptographicHash::Sha256).toHex());
            test::writeFileBytes(records + QLatin1Char('/') + key + QStringLiteral(".user"), steamSettings);
            test::writeFileBytes(records + QLatin1Char('/') + key + QStringLiteral(".user.json"),
                                 QJsonDocument(QJsonObject{{QStringLiteral("destination"), destination},
                                                           {QStringLiteral("kept"), true},
                                                           {QStringLiteral("copied"), copied}})
                                     .toJson());
            // The destination is left as that second copy would have left it.
            test::writeFileBytes(destination, epicSettings);
        } else {
            ASSERT_EQ(copy(epic), configCopied);
        }
        // Whichever path was taken, the second game's settings are in.
        EXPECT_EQ(test::fileBytes(destination), epicSettings);

        switch (each.out) {
        case steamFirst:
            EXPECT_TRUE(test::await(restoreUserConfigFiles({steam.first})).isEmpty());
            // The user's file cannot come back yet, since the second game's settings are still
            // meant to be in.
            EXPECT_EQ(test::fileBytes(destination), epicSettings) << "the second game's mod is still in";
            EXPECT_TRUE(test::await(restoreUserConfigFiles({epic.first})).isEmpty());
            break;
        case epicFirst:
            EXPECT_TRUE(test::await(restoreUserConfigFiles({epic.first})).isEmpty());
            EXPECT_EQ(test::fileBytes(destination), epicSettings) << "the first game's mod is still in";
            EXPECT_TRUE(test::await(restoreUserConfigFiles({steam.first})).isEmpty());
            break;
        case together:
            EXPECT_TRUE(test::await(restoreUserConfigFiles({steam.first, epic.first})).isEmpty());
            break;
        case atOnce: {
            // Both removals are created before either is awaited, so the two run overlapping, as
            // the case's label describes.
            QCoro::Task<QList<SteloGameDao>> first = restoreUserConfigFiles({steam.first});
            QCoro::Task<QList<SteloGameDao>> second = restoreUserConfigFiles({epic.first});
            EXPECT_TRUE(test::await(std::move(first)).isEmpty());
            EXPECT_TRUE(test::await(std::move(second)).isEmpty());
            break;
        }
        // The first game's update goes over the destination after the second one copied, so the
        // order of who copied last differs from the order of removal.
        case steamUpdatesThenFirst:
            test::writeFileBytes(store(QStringLiteral("Engine.ini")), steamUpdate);
            ASSERT_EQ(copy(steam), configCopied);
            EXPECT_EQ(test::fileBytes(destination), steamUpdate);
            EXPECT_TRUE(test::await(restoreUserConfigFiles({steam.first})).isEmpty());
            EXPECT_TRUE(test::await(restoreUserConfigFiles({epic.first})).isEmpty());
            break;
        }

        // At the end, a link comes back as the very link, and a plain file as the user's bytes;
        // the synced file holds the user's bytes in both cases.
        EXPECT_EQ(linkAt(destination), each.link ? synced : QString());
        EXPECT_EQ(test::fileBytes(destination), user);
        EXPECT_EQ(test::fileBytes(synced), user);
        EXPECT_EQ(QDir(QFileInfo(destination).path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  QStringList{QStringLiteral("Engine.ini")});
        // Nothing of either game's records, kept files or recovered files remains.
        EXPECT_TRUE(ownFiles().isEmpty()) << ownFiles().keys().join(QLatin1Char(' ')).toStdString();
    }
}

// A record that cannot be read blocks neither a copy nor a removal: it goes to the recovery
// folder with the file it kept.
TEST_F(GameConfigFilesTest, AnUnreadableRecordIsSetAsideWithItsKeptFile) {
    // The record named 0123 is cut off mid-JSON, so it cannot be read; it names some other place,
    // and its kept file holds another place's settings.
    const QString destination = install() + QStringLiteral("/Saved/Engine.ini");
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    const QString records = WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/user_config"));
    test::writeFileBytes(records + QStringLiteral("/0123.user.json"), "{\"destina");
    test::writeFileBytes(records + QStringLiteral("/0123.user"), "user's settings of another place");
    test::writeFileBytes(destination, "user's settings");
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings");

    // The unreadable record blocks neither the copy nor the removal of this destination.
    EXPECT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(destination), "list settings");
    EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
    // Both halves of the unreadable record end up together in the recovery folder's first
    // subfolder, under their own names.
    const QMap<QString, QByteArray> recovered =
        test::filesBelow(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/recovered")));
    EXPECT_EQ(recovered.value(QStringLiteral("0/0123.user.json")), "{\"destina");
    EXPECT_EQ(recovered.value(QStringLiteral("0/0123.user")), "user's settings of another place");
}

// The removal cannot put the user's file back because a folder is in its place, so it reports the
// one row.
TEST_F(GameConfigFilesTest, AKeptFileThatCouldNotGoBackComesBackWithTheGamesNextRemoval) {
    const QString destination = install() + QStringLiteral("/Saved/Engine.ini");
    test::writeFileBytes(destination, "user's settings");
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings");
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
    QFile::remove(destination);
    QDir().mkpath(destination + QStringLiteral("/in-the-way"));
    EXPECT_EQ(test::await(restoreUserConfigFiles({installed.first})).size(), 1);

    // The row went; a later row of the game (here one without a configuration file) finds the
    // record, which kept the first copy's file.
    QDir(destination).removeRecursively();
    // A row with no configuration path at all still finds the game's record, so the removal
    // depends on the game's records and not on the row's path.
    const GamePair later = pair(std::nullopt, std::nullopt);
    // The destination holds exactly the bytes the record's copy wrote, so it counts as ours and
    // the kept file goes over it.
    test::writeFileBytes(destination, "list settings");
    EXPECT_TRUE(test::await(restoreUserConfigFiles({later.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
}

// An earlier version kept the user's file and record beside the stored copy as Engine.ini.user and
// Engine.ini.user.json. Such records still count: the copy goes through, and the removal restores
// the user's file and deletes the record.
TEST_F(GameConfigFilesTest, RecordsBesideTheStoredCopyFromEarlierVersionsStillCountAndComeBack) {
    const QString destination = install() + QStringLiteral("/Saved/Engine.ini");
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    // This record has no "copied" hash, only the destination and whether a file was kept.
    const QByteArray record = QJsonDocument(QJsonObject{{QStringLiteral("destination"), destination},
                                                        {QStringLiteral("kept"), true}})
                                  .toJson();
    test::writeFileBytes(destination, "list settings");
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings");
    test::writeFileBytes(store(QStringLiteral("Engine.ini.user")), "user's settings");
    test::writeFileBytes(store(QStringLiteral("Engine.ini.user.json")), record);
    ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
    EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
    EXPECT_FALSE(QFileInfo::exists(store(QStringLiteral("Engine.ini.user.json"))));

    // A crash after the kept file went back and before its record went: the record only goes, and
    // the next copy keeps the user's file anew.
    test::writeFileBytes(store(QStringLiteral("Engine.ini.user.json")), record);
    EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
    // The destination now holds the user's settings, so this copy keeps them aside anew, and the
    // next removal brings them back.
    ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(destination), "list settings");
    EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
}

// A copy that does not go in leaves no record behind: the user's file stays at its name, and
// whatever the user changes in it afterwards stays through the mod's removal. Root writes a
// read-only file all the same, so there the file is also made immutable, which binds root too.
TEST_F(GameConfigFilesTest, ARefusedCopyLeavesNoRecordAndTheUsersLaterChangesStay) {
    // How the copy is refused: the user's file is read-only, every part name is taken, or the user
    // made the file read-only after a first copy went in.
    enum class Refused { readOnly, noPartFits, readOnlyAfterOurCopy };
    using enum Refused;
    const QString folder = install() + QStringLiteral("/Saved");
    const QString destination = folder + QStringLiteral("/Engine.ini");
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    const QString records = WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/user_config"));
    // Read-only for the test's user; writable adds the write bits back so each case can clean up.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ReadUser;
    const QFileDevice::Permissions writable = readable | QFileDevice::WriteOwner | QFileDevice::WriteUser;
    const struct {
        const char *label;
        Refused refused;
    } cases[] = {
        {"the user's file is read-only", readOnly},
        {"no part can be written beside the user's file", noPartFits},
        {"the user made the file read-only after our copy went in", readOnlyAfterOurCopy},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.label);
        QDir(install()).removeRecursively();
        QDir(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9"))).removeRecursively();
        test::writeFileBytes(destination, "user's settings");
        test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings");
        if (each.refused == readOnlyAfterOurCopy) {
            ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode,
                      configCopied);
            test::writeFileBytes(destination, "user's newer settings");
        }
        if (each.refused == noPartFits) {
            // Folders named .0.part through .99.part take every part name tried, so the copy has
            // nowhere to write and fails.
            for (int part = 0; part < 100; ++part) {
                QDir().mkpath(destination + QStringLiteral(".%1.part").arg(part));
            }
            EXPECT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode,
                      configCopyFailed);
            for (int part = 0; part < 100; ++part) {
                QDir().rmdir(destination + QStringLiteral(".%1.part").arg(part));
            }
        } else {
            // Read-only alone does not stop root, so the file is also held undeletable until the
            // end of this block.
            ASSERT_TRUE(QFile::setPermissions(destination, readable));
            const test::UndeletableFile held(destination);
            EXPECT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode,
                      configCopyFailed);
        }
        // Writable again so the bytes can be checked and the next case can clear the folder; only
        // Engine.ini may be left beside it.
        ASSERT_TRUE(QFile::setPermissions(destination, writable));
        EXPECT_EQ(
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("Engine.ini")});

        // Here the first copy had gone in and its record exists; the refused second copy leaves
        // the user's newer bytes and recovers nothing, and the removal step is skipped.
        if (each.refused == readOnlyAfterOurCopy) {
            EXPECT_EQ(test::fileBytes(destination), "user's newer settings") << "nothing moved";
            EXPECT_EQ(ownFiles().keys().filter(QStringLiteral("recovered")), QStringList());
            continue;
        }
        EXPECT_EQ(test::fileBytes(destination), "user's settings");
        // A refused first copy leaves no record, so nothing is kept aside for a removal to bring
        // back.
        EXPECT_TRUE(QDir(records).entryList(QDir::Files).isEmpty()) << "no record, nothing kept";
        test::writeFileBytes(destination, "user's newer settings");
        // With no record, the removal does not touch the user's newer settings.
        EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
        EXPECT_EQ(test::fileBytes(destination), "user's newer settings");
        EXPECT_TRUE(ownFiles().isEmpty()) << ownFiles().keys().join(QLatin1Char(' ')).toStdString();
    }
}

// A crash inside a copy (the user's file kept aside, the list's settings written beside their
// place, an update over our copy) leaves a part; the next copy and the removal delete it, so
// nothing of ours stays in the user's folder and the copies after it find room. A link that a
// crash left while the user's link went back is ours when it holds that link's text.
TEST_F(GameConfigFilesTest, ACrashInsideACopyLeavesNothingOfOursInTheUsersFolder) {
    // Thrown from the part hook to stop a copy midway, as a crash would.
    struct Crash {};
    const QString folder = install() + QStringLiteral("/Saved");
    const QString destination = folder + QStringLiteral("/Engine.ini");
    // A copy is given as the stored copy's path and the destination joined by
    // kConfigCopySeparator.
    const QString copy = store(QStringLiteral("Engine.ini")) + kConfigCopySeparator + destination;
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    const auto usersFolder = [&folder] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    // Each crash point is settled either by one more copy and then the removal, or by the removal
    // alone.
    for (const bool byNextCopy : {false, true}) {
        for (int crashAt = 0; crashAt < 3; ++crashAt) {
            SCOPED_TRACE(
                QStringLiteral("crash at part %1, settled by %2")
                    .arg(crashAt)
                    .arg(byNextCopy ? QStringLiteral("the next copy") : QStringLiteral("the removal"))
                    .toStdString());
            QDir(install()).removeRecursively();
            QDir(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9"))).removeRecursively();
            test::writeFileBytes(destination, "user's settings");
            test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings 1");
            // The hook runs once each part is fully written, counting across both copies. crashAt
            // 0 stops after the user's file is kept aside, 1 after the list's settings are written
            // beside their place, and 2 after the update over our copy.
            int written = 0;
            setPartWrittenHook([&written, crashAt](const QString &) {
                if (written++ == crashAt) {
                    throw Crash{};
                }
            });
            bool crashed = false;
            try {
                copyGameConfigTexts({copy});
                test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings 2");
                copyGameConfigTexts({copy});
            } catch (const Crash &) {
                crashed = true;
            }
            // The hook is cleared before the settling steps, so they run without crashing.
            setPartWrittenHook({});
            // Every crashAt from 0 to 2 must be reached within the two copies, or the case proves
            // nothing.
            ASSERT_TRUE(crashed);

            // An empty list from copyGameConfigTexts means the copy went through; the destination
            // then holds whatever the stored copy holds now, 1 or 2 depending on where the crash
            // came.
            if (byNextCopy) {
                EXPECT_EQ(copyGameConfigTexts({copy}), QStringList());
                EXPECT_EQ(test::fileBytes(destination), test::fileBytes(store(QStringLiteral("Engine.ini"))));
                EXPECT_EQ(usersFolder(), QStringList{QStringLiteral("Engine.ini")});
            }
            EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
            EXPECT_EQ(test::fileBytes(destination), "user's settings");
            EXPECT_EQ(usersFolder(), QStringList{QStringLiteral("Engine.ini")});
            // Neither a record nor a recovered file stays: the crash's leftovers are ours and are
            // deleted, not set aside as user changes.
            EXPECT_EQ(ownFiles().keys().filter(QStringLiteral(".json")), QStringList()) << "no record stays";
            EXPECT_EQ(ownFiles().keys().filter(QStringLiteral("recovered")), QStringList());
        }
    }

    const QString synced = m_sync.path() + QStringLiteral("/Engine.ini");
    QDir(install()).removeRecursively();
    QDir().mkpath(folder);
    test::writeFileBytes(synced, "user's synced settings");
    // The user's link goes in, the copy replaces it, and a link with that same text at .0.part
    // stands for what a crash during the removal would leave.
    std::filesystem::create_symlink(synced.toStdString(), destination.toStdString());
    ASSERT_EQ(copyGameConfigTexts({copy}), QStringList());
    std::filesystem::create_symlink(synced.toStdString(),
                                    (destination + QStringLiteral(".0.part")).toStdString());
    // That part holds the user's link text, so it counts as ours: it goes, and the user's link is
    // back at its name.
    EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
    EXPECT_EQ(linkAt(destination), synced);
    EXPECT_EQ(usersFolder(), QStringList{QStringLiteral("Engine.ini")});
    EXPECT_EQ(test::fileBytes(synced), "user's synced settings");
}

// Files of the user's named as a copy's part would be (a backup, what another program left) stand
// beside a destination that no record names: the first copy leaves them, whatever the case of
// their names and whether or not a file of the user's stands at the destination. A part is ours
// only where a record names its destination.
TEST_F(GameConfigFilesTest, AUsersFileNamedLikeAPartIsNotTakenForOurs) {
    // No record names this destination before the copy, so part-like names beside it are the
    // user's: they keep their bytes, with or without a user's file at Engine.ini.
    const QString folder = install() + QStringLiteral("/Saved");
    const QString destination = folder + QStringLiteral("/Engine.ini");
    const QString copy = store(QStringLiteral("Engine.ini")) + kConfigCopySeparator + destination;
    // ENGINE.INI.0.part differs from a part name only in case, which is checked too.
    const QList<std::pair<QString, QByteArray>> usersParts = {
        {QStringLiteral("Engine.ini.1.part"), "user's backup of the settings"},
        {QStringLiteral("ENGINE.INI.0.part"), "another program's file"},
    };
    for (const bool usersFile : {true, false}) {
        SCOPED_TRACE(usersFile ? "a file of the user's at the destination" : "nothing at the destination");
        QDir(install()).removeRecursively();
        QDir(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9"))).removeRecursively();
        if (usersFile) {
            test::writeFileBytes(destination, "user's settings");
        }
        for (const auto &[name, bytes] : usersParts) {
            test::writeFileBytes(folder + QLatin1Char('/') + name, bytes);
        }
        test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings");

        // An empty list means this copy went through despite the files in the way.
        EXPECT_EQ(copyGameConfigTexts({copy}), QStringList());

        EXPECT_EQ(test::fileBytes(destination), "list settings");
        for (const auto &[name, bytes] : usersParts) {
            EXPECT_EQ(test::fileBytes(folder + QLatin1Char('/') + name), bytes) << name.toStdString();
        }
    }
}

// Files of the user's named as a copy's part would be stand beside a destination that a record
// names, made before the first copy or while the list's settings are in: a second copy and the
// removal leave every one of them. A part of ours that a crash inside the second copy or inside
// the removal left among them was named by the record before it was written, and goes alone.
TEST_F(GameConfigFilesTest, AUsersFileNamedLikeAPartStaysOnceARecordNamesItsDestination) {
    struct Crash {};
    const QString folder = install() + QStringLiteral("/Saved");
    const QString destination = folder + QStringLiteral("/Engine.ini");
    const QString copy = store(QStringLiteral("Engine.ini")) + kConfigCopySeparator + destination;
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    // Parts numbered 0, 1 and 2 exist in various cases, so the copy's own part is numbered 3, as
    // the comment below says.
    const QMap<QString, QByteArray> usersParts = {
        {QStringLiteral("Engine.ini.1.part"), "user's backup of the settings"},
        {QStringLiteral("ENGINE.INI.0.part"), "another program's file"},
        {QStringLiteral("engine.ini.2.PART"), "the user's notes"},
    };
    // Our part beside the destination is the first number no file of the user's has, in any case.
    const QString ours = QStringLiteral("Engine.ini.3.part");
    const auto writeUsersParts = [&] {
        for (auto part = usersParts.cbegin(); part != usersParts.cend(); ++part) {
            test::writeFileBytes(folder + QLatin1Char('/') + part.key(), part.value());
        }
    };
    // A crash once the first part beside the destination holds every byte.
    const auto crashBesideTheDestination = [&] {
        // Only parts beside the destination trigger the crash; parts written in our own data
        // folder do not.
        setPartWrittenHook([&](const QString &part) {
            if (part.startsWith(destination + QLatin1Char('.'))) {
                throw Crash{};
            }
        });
    };
    // When the user's part-like files appear, before the first copy or after it, and whether a
    // crash hits the second copy or the removal.
    enum class Order { before, whileIn, crashInTheSecondCopy, crashInTheRemoval };
    for (const Order order :
         {Order::before, Order::whileIn, Order::crashInTheSecondCopy, Order::crashInTheRemoval}) {
        // The trace shows the order as its number, 0 for before through 3 for crashInTheRemoval.
        SCOPED_TRACE(static_cast<int>(order));
        QDir(install()).removeRecursively();
        QDir(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9"))).removeRecursively();
        test::writeFileBytes(destination, "user's settings");
        test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings 1");
        if (order == Order::before) {
            writeUsersParts();
        }
        ASSERT_EQ(copyGameConfigTexts({copy}), QStringList());
        if (order != Order::before) {
            writeUsersParts();
        }

        test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings 2");
        if (order == Order::crashInTheSecondCopy) {
            crashBesideTheDestination();
            EXPECT_THROW(copyGameConfigTexts({copy}), Crash);
            setPartWrittenHook({});
            // The crash left our part at number 3 holding the update's bytes.
            EXPECT_EQ(test::fileBytes(folder + QLatin1Char('/') + ours), "list settings 2");
        }
        // This copy settles the part left by the crash, removing only our number 3, and writes the
        // update.
        EXPECT_EQ(copyGameConfigTexts({copy}), QStringList());
        EXPECT_EQ(test::fileBytes(destination), "list settings 2");
        if (order == Order::crashInTheRemoval) {
            crashBesideTheDestination();
            EXPECT_THROW(test::await(restoreUserConfigFiles({installed.first})), Crash);
            setPartWrittenHook({});
            // The removal writes the user's settings beside the destination first, so its crash
            // leaves them in our part.
            EXPECT_EQ(test::fileBytes(folder + QLatin1Char('/') + ours), "user's settings");
        }
        EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());

        // Every user's part keeps its bytes and Engine.ini holds the user's settings again, so our
        // part number 3 must be gone.
        QMap<QString, QByteArray> expected = usersParts;
        expected.insert(QStringLiteral("Engine.ini"), "user's settings");
        EXPECT_EQ(test::filesBelow(folder), expected);
        EXPECT_EQ(ownFiles().keys().filter(QStringLiteral(".json")), QStringList()) << "no record stays";
        EXPECT_EQ(ownFiles().keys().filter(QStringLiteral("recovered")), QStringList());
    }
}

// The list offers version 2 at v2.ini. Until that download succeeds, the row keeps version 1 and
// its address, and the earlier stored copy is copied again.
TEST_F(GameConfigFilesTest, UpdateTakesTheNewVersionOnlyAfterAGoodDownload) {
    GamePair installed = pair(1, QStringLiteral("Engine.ini"));
    installed.first.configVersion = 1;
    installed.first.configUrl = m_server.url(QStringLiteral("v1.ini"));
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "version 1");
    QDir().mkpath(install());
    SteloGameDao listRow = installed.first;
    listRow.configVersion = 2;
    listRow.configUrl = m_server.url(QStringLiteral("v2.ini"));

    // v2.ini is not served yet, so the download fails.
    ConfigReconfigure failed =
        test::await(reconfigureGame(&m_network, installed, listRow, QString(), 1ms, 60s));
    EXPECT_EQ(failed.row.configVersion, 1);
    EXPECT_EQ(failed.row.configUrl, installed.first.configUrl);
    EXPECT_TRUE(failed.copied) << "the earlier copy is copied again";
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Engine.ini")), "version 1");

    // Once v2.ini is served, the row takes the list's version and address and the new bytes are
    // copied.
    m_server.serve(QStringLiteral("v2.ini"), "version 2");
    ConfigReconfigure good =
        test::await(reconfigureGame(&m_network, installed, listRow, QString(), 1ms, 60s));
    EXPECT_EQ(good.row.configVersion, 2);
    EXPECT_EQ(good.row.configUrl, listRow.configUrl);
    EXPECT_EQ(good.row.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Engine.ini")), "version 2");
}

// With no list row there is nothing to download, so reconfigure only copies again. It reports
// configMissingDestDir and copies nothing while install/Saved is missing, then copies once the
// folder exists.
TEST_F(GameConfigFilesTest, ReconfigureTurnsCodeTwoIntoZeroOnceTheFolderExists) {
    GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "settings");
    ConfigReconfigure before =
        test::await(reconfigureGame(&m_network, installed, std::nullopt, QString(), 1ms, 60s));
    EXPECT_FALSE(before.copied);
    EXPECT_EQ(before.row.configStateCode, configMissingDestDir);

    QDir().mkpath(install() + QStringLiteral("/Saved"));
    ConfigReconfigure after =
        test::await(reconfigureGame(&m_network, installed, std::nullopt, QString(), 1ms, 60s));
    EXPECT_TRUE(after.copied);
    EXPECT_EQ(after.row.configStateCode, configCopied);
}

} // namespace
} // namespace stelo
