#include "manager/mod/game_config_files.h"
#include "mod/loopback_server.h"
#include "support/await.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/temp_log_folder.h"
#include "utils/windows/windows_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using namespace std::chrono_literals;

class GameConfigFilesTest : public ::testing::Test {
protected:
    GamePair pair(std::optional<qint64> pathType, std::optional<QString> relative) {
        SteloGameDao row(9, QStringLiteral("Night Tram"), 1, 0, 0);
        row.platformGameId = QStringLiteral("570");
        row.useConfigFile = true;
        row.configPathType = pathType;
        row.configRelativePath = std::move(relative);
        LocalApp app(QStringLiteral("570"), QStringLiteral("Night Tram"), QString());
        app.installPath = install();
        return {row, app};
    }
    QString install() { return m_logs.prefix().driveC() + QStringLiteral("/Games/NightTram"); }
    static QString store(const QString &name) {
        return WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/1_570")) + QLatin1Char('/') + name;
    }

    test::TempLogFolder m_logs;
    test::LoopbackServer m_server;
    QNetworkAccessManager m_network;
};

TEST_F(GameConfigFilesTest, DestinationStoredCopyAndCodeOfEachKindAndPath) {
    test::TempPrefix &prefix = m_logs.prefix();
    const QString profile = prefix.userProfile();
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
            const bool known = kind && bases.count(*kind) > 0;
            const bool good = known && relative == QLatin1String("Saved/Config/Engine.ini");
            const std::optional<QString> destination = gameConfigDestFilePath(each);
            if (good) {
                EXPECT_EQ(destination, bases.at(*kind) + QStringLiteral("/Saved/Config/Engine.ini"))
                    << label.toStdString();
                test::writeFileBytes(*gameConfigStorePath(each.first), "[3D]\nDepth=1\n");
                QDir().mkpath(bases.at(*kind) + QStringLiteral("/Saved/Config"));
            } else if (!known || relative != QLatin1String("Saved/Config/")) {
                EXPECT_FALSE(destination) << label.toStdString();
            }
            const QList<GamePair> result = test::await(copyGameConfigFiles({each}));
            ASSERT_EQ(result.size(), 1) << label.toStdString();
            EXPECT_EQ(result.first().first.configStateCode, good ? configCopied : configNoPath)
                << label.toStdString();
            if (good) {
                EXPECT_EQ(test::fileBytes(*destination), "[3D]\nDepth=1\n") << label.toStdString();
            }
        }
    }
    EXPECT_EQ(gameConfigStorePath(pair(4, QStringLiteral("Saved/Config/Engine.ini")).first),
              store(QStringLiteral("Engine.ini")));
    EXPECT_FALSE(gameConfigStorePath(pair(4, QStringLiteral("Saved/Config/")).first));
}

TEST_F(GameConfigFilesTest, StoredCopyNeedsPlainNames) {
    GamePair each = pair(4, QStringLiteral("Engine.ini"));
    for (const char *id : {"..", ".", "", "a/b", "a\\b"}) {
        each.first.platformGameId = QString::fromUtf8(id);
        EXPECT_FALSE(gameConfigStorePath(each.first)) << id;
    }
    each.first.platformGameId = QStringLiteral("../../..");
    each.first.configUrl = m_server.url(QStringLiteral("Engine.ini"));
    m_server.serve(QStringLiteral("Engine.ini"), "x");
    EXPECT_FALSE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)));
    EXPECT_EQ(m_server.requests(QStringLiteral("Engine.ini")), 0);
}

TEST_F(GameConfigFilesTest, CodesThreeTwoZeroAndFour) {
    GamePair each = pair(1, QStringLiteral("Saved/Config/Engine.ini"));
    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode,
              configFileDownloadFailed);

    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "settings");
    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode, configMissingDestDir);
    EXPECT_FALSE(QFileInfo::exists(install() + QStringLiteral("/Saved/Config")))
        << "the parent is never created";

    QDir().mkpath(install() + QStringLiteral("/Saved/Config"));
    test::writeFileBytes(install() + QStringLiteral("/Saved/Config/Engine.ini"), "old user settings");
    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Saved/Config/Engine.ini")), "settings");
    EXPECT_TRUE(QDir(install() + QStringLiteral("/Saved/Config")).entryList(QDir::Files) ==
                QStringList{QStringLiteral("Engine.ini")})
        << "no temporary file is left beside it";

    QFile::remove(install() + QStringLiteral("/Saved/Config/Engine.ini"));
    QDir().mkpath(install() + QStringLiteral("/Saved/Config/Engine.ini/in-the-way"));
    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode, configCopyFailed);

    const QStringList lines = m_logs.todayLines(QStringLiteral("gameConfig"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.contains(QStringLiteral("copy gameConfig ")) && line.contains(QStringLiteral(" error"));
    })) << lines.join(QLatin1Char('\n')).toStdString();

    each.first.useConfigFile = false;
    EXPECT_TRUE(test::await(copyGameConfigFiles({each})).isEmpty());
}

TEST_F(GameConfigFilesTest, DestinationMatchesTheCaseOnDisk) {
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "settings");
    test::writeFileBytes(install() + QStringLiteral("/saved/CONFIG/engine.INI"), "old user settings");
    const GamePair each = pair(1, QStringLiteral("Saved/Config/Engine.ini"));
    EXPECT_EQ(gameConfigDestFilePath(each), install() + QStringLiteral("/saved/CONFIG/engine.INI"));

    EXPECT_EQ(test::await(copyGameConfigFiles({each})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/saved/CONFIG/engine.INI")), "settings");
    EXPECT_EQ(QDir(install() + QStringLiteral("/saved/CONFIG")).entryList(QDir::Files),
              QStringList{QStringLiteral("engine.INI")})
        << "the file Windows would open is replaced, no second one is made";
}

TEST_F(GameConfigFilesTest, DownloadThroughTmp) {
    GamePair each = pair(4, QStringLiteral("Saved/Engine.ini"));
    EXPECT_TRUE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)))
        << "no address: nothing to download";

    m_server.serve(QStringLiteral("Engine.ini"), "downloaded settings");
    each.first.configUrl = m_server.url(QStringLiteral("Engine.ini"));
    EXPECT_TRUE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)));
    EXPECT_EQ(test::fileBytes(store(QStringLiteral("Engine.ini"))), "downloaded settings");

    each.first.configUrl = m_server.url(QStringLiteral("absent.ini"));
    EXPECT_FALSE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)));
    EXPECT_EQ(test::fileBytes(store(QStringLiteral("Engine.ini"))), "downloaded settings");
    EXPECT_FALSE(QFileInfo::exists(store(QStringLiteral("Engine.ini.tmp"))));

    each.first.configUrl = QString();
    EXPECT_FALSE(test::await(downloadConfig(&m_network, each.first, QString(), 60s)));
}

TEST_F(GameConfigFilesTest, ADownloadWhoseMd5DiffersKeepsTheEarlierCopy) {
    GamePair each = pair(4, QStringLiteral("Saved/Engine.ini"));
    m_server.serve(QStringLiteral("Engine.ini"), "downloaded settings");
    each.first.configUrl = m_server.url(QStringLiteral("Engine.ini"));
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
        EXPECT_FALSE(QFileInfo::exists(store(QStringLiteral("Engine.ini.tmp"))));
    }

    GamePair installed = pair(1, QStringLiteral("Engine.ini"));
    QDir().mkpath(install());
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "earlier settings");
    SteloGameDao listRow = installed.first;
    listRow.configVersion = 2;
    listRow.configUrl = m_server.url(QStringLiteral("Engine.ini"));
    const ConfigReconfigure outcome = test::await(reconfigureGame(
        &m_network, installed, listRow, QStringLiteral("0123456789abcdef0123456789abcdef"), 1ms, 60s));
    EXPECT_FALSE(outcome.row.configVersion.has_value()) << "the list's version is not taken over";
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Engine.ini")), "earlier settings");
}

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

    EXPECT_TRUE(test::await(restoreUserConfigFiles({withFile.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
    EXPECT_TRUE(test::await(restoreUserConfigFiles({withFile.first})).isEmpty()) << "nothing kept any more";
    EXPECT_EQ(test::fileBytes(destination), "user's settings");

    // Without a file of the user's, the game's settings stay as the mod left them.
    GamePair without = pair(1, QStringLiteral("Other.ini"));
    test::writeFileBytes(store(QStringLiteral("Other.ini")), "mod settings");
    EXPECT_EQ(test::await(copyGameConfigFiles({without})).first().first.configStateCode, configCopied);
    EXPECT_TRUE(test::await(restoreUserConfigFiles({without.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Other.ini")), "mod settings");

    // A user's file that cannot be kept aside is not replaced; a kept file that cannot go back
    // stays kept for a later removal.
    const QString keptFolder = WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/user_config"));
    ASSERT_TRUE(QDir(keptFolder).removeRecursively());
    test::writeFileBytes(keptFolder, "in the way");
    EXPECT_EQ(test::await(copyGameConfigFiles({withFile})).first().first.configStateCode, configCopyFailed);
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
    QFile::remove(keptFolder);
    EXPECT_EQ(test::await(copyGameConfigFiles({withFile})).first().first.configStateCode, configCopied);
    QFile::remove(destination);
    QDir().mkpath(destination + QStringLiteral("/in-the-way"));
    EXPECT_EQ(test::await(restoreUserConfigFiles({withFile.first})).size(), 1);
    QDir(destination).removeRecursively();
    EXPECT_TRUE(test::await(restoreUserConfigFiles({withFile.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
}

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
        test::writeFileBytes(store(c.before.section(QLatin1Char('/'), -1)), "list settings 1");
        ASSERT_EQ(test::await(copyGameConfigFiles({before})).first().first.configStateCode, configCopied);
        ASSERT_EQ(test::fileBytes(oldPlace), "list settings 1");

        test::writeFileBytes(store(c.after.section(QLatin1Char('/'), -1)), "list settings 2");
        ASSERT_EQ(test::await(copyGameConfigFiles({after})).first().first.configStateCode, configCopied);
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
    enum class Action { reconfigure, remove, listMoves };
    using enum Action;
    const QByteArray user = "user's settings";
    const QByteArray ours = "list settings 1";
    const QByteArray update = "list settings 2";
    const QByteArray edited = "settings the game changed";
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
            for (const QString &name : QDir(records).entryList({QStringLiteral("*.user.json")})) {
                QJsonObject record =
                    QJsonDocument::fromJson(test::fileBytes(records + QLatin1Char('/') + name)).object();
                record.remove(QStringLiteral("copied"));
                test::writeFileBytes(records + QLatin1Char('/') + name, QJsonDocument(record).toJson());
            }
        }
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
        case listMoves: {
            QDir().mkpath(install() + QStringLiteral("/Config"));
            const GamePair moved = pair(1, QStringLiteral("Config/Engine.ini"));
            EXPECT_EQ(test::await(copyGameConfigFiles({moved})).first().first.configStateCode, configCopied);
            EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Config/Engine.ini")), ours);
            break;
        }
        }
        EXPECT_EQ(test::fileBytes(destination), each.after);

        EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
        EXPECT_EQ(test::fileBytes(destination), each.atEnd);
        QList<QByteArray> recovered = test::filesBelow(recovery).values();
        std::sort(recovered.begin(), recovered.end());
        EXPECT_EQ(recovered, each.recovered);
        EXPECT_TRUE(QDir(records).entryList(QDir::Files).isEmpty()) << "every record ended";
    }
}

// A record that cannot be read blocks neither a copy nor a removal: it goes to the recovery
// folder with the file it kept.
TEST_F(GameConfigFilesTest, AnUnreadableRecordIsSetAsideWithItsKeptFile) {
    const QString destination = install() + QStringLiteral("/Saved/Engine.ini");
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
    const QString records = WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/user_config"));
    test::writeFileBytes(records + QStringLiteral("/0123.user.json"), "{\"destina");
    test::writeFileBytes(records + QStringLiteral("/0123.user"), "user's settings of another place");
    test::writeFileBytes(destination, "user's settings");
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "list settings");

    EXPECT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(destination), "list settings");
    EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
    const QMap<QString, QByteArray> recovered =
        test::filesBelow(WindowsUtils::getOwnDataDir(QStringLiteral("mod_9/recovered")));
    EXPECT_EQ(recovered.value(QStringLiteral("0/0123.user.json")), "{\"destina");
    EXPECT_EQ(recovered.value(QStringLiteral("0/0123.user")), "user's settings of another place");
}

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
    const GamePair later = pair(std::nullopt, std::nullopt);
    test::writeFileBytes(destination, "list settings");
    EXPECT_TRUE(test::await(restoreUserConfigFiles({later.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
}

TEST_F(GameConfigFilesTest, RecordsBesideTheStoredCopyFromEarlierVersionsStillCountAndComeBack) {
    const QString destination = install() + QStringLiteral("/Saved/Engine.ini");
    const GamePair installed = pair(1, QStringLiteral("Saved/Engine.ini"));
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
    ASSERT_EQ(test::await(copyGameConfigFiles({installed})).first().first.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(destination), "list settings");
    EXPECT_TRUE(test::await(restoreUserConfigFiles({installed.first})).isEmpty());
    EXPECT_EQ(test::fileBytes(destination), "user's settings");
}

TEST_F(GameConfigFilesTest, UpdateTakesTheNewVersionOnlyAfterAGoodDownload) {
    GamePair installed = pair(1, QStringLiteral("Engine.ini"));
    installed.first.configVersion = 1;
    installed.first.configUrl = m_server.url(QStringLiteral("v1.ini"));
    test::writeFileBytes(store(QStringLiteral("Engine.ini")), "version 1");
    QDir().mkpath(install());
    SteloGameDao listRow = installed.first;
    listRow.configVersion = 2;
    listRow.configUrl = m_server.url(QStringLiteral("v2.ini"));

    ConfigReconfigure failed =
        test::await(reconfigureGame(&m_network, installed, listRow, QString(), 1ms, 60s));
    EXPECT_EQ(failed.row.configVersion, 1);
    EXPECT_EQ(failed.row.configUrl, installed.first.configUrl);
    EXPECT_TRUE(failed.copied) << "the earlier copy is copied again";
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Engine.ini")), "version 1");

    m_server.serve(QStringLiteral("v2.ini"), "version 2");
    ConfigReconfigure good =
        test::await(reconfigureGame(&m_network, installed, listRow, QString(), 1ms, 60s));
    EXPECT_EQ(good.row.configVersion, 2);
    EXPECT_EQ(good.row.configUrl, listRow.configUrl);
    EXPECT_EQ(good.row.configStateCode, configCopied);
    EXPECT_EQ(test::fileBytes(install() + QStringLiteral("/Engine.ini")), "version 2");
}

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
