#include "hosts_config.h"
#include "ui/bridge/platform_game_launcher.h"

#include "support/await.h"
#include "support/qt_printers.h"
#include "support/temp_log_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// The registry and files that make each launcher count as installed.
void installSteam(test::TempPrefix &prefix) {
    prefix.addUserRegistryKeys(QStringLiteral("[Software\\\\Valve\\\\Steam]\n"
                                              "\"SteamExe\"=\"c:/program files (x86)/steam/steam.exe\"\n"));
    prefix.writeFile(QStringLiteral("drive_c/Program Files (x86)/Steam/steam.exe"), "MZ");
}

void installEpic(test::TempPrefix &prefix) {
    prefix.addUserRegistryKeys(
        QStringLiteral("[Software\\\\Epic Games\\\\EpicGamesLauncher]\n\"Other\"=\"x\"\n"
                       "[Software\\\\Epic Games\\\\EOS]\n"
                       "\"ModSdkCommand\"=\"C:\\\\Epic\\\\EpicGamesLauncher.exe\"\n"));
    prefix.writeFile(QStringLiteral("drive_c/Epic/EpicGamesLauncher.exe"), "MZ");
}

void installVortia(test::TempPrefix &prefix) {
    prefix.addUserRegistryKeys(
        QStringLiteral("[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Vortia.exe]\n"
                       "@=\"C:\\\\Program Files\\\\Vortia\\\\Vortia.exe\"\n"));
}

class StoreLinks : public ::testing::Test {
protected:
    void SetUp() override {
        const QString opener = logs.prefix().writeFile(
            QStringLiteral("bin/opener"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$OPENER_LOG\"\n");
        QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner);
        logs.prefix().env().set("STELO_OPENER", opener.toUtf8());
        logs.prefix().env().set("OPENER_LOG", record().toUtf8());
    }

    QString record() { return logs.prefix().root() + QStringLiteral("/opened.txt"); }
    QStringList opened() {
        QFile file(record());
        return file.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                   : QStringList();
    }

    test::TempLogFolder logs;
};

QString web(const char *host, const char *path) {
    return QString::fromLatin1(host) + QString::fromLatin1(path);
}

TEST_F(StoreLinks, WebStoresWithoutTheLaunchersAndTheLaunchersOnceInstalled) {
    EXPECT_TRUE(test::await(PlatformGameLauncher::launchSteamShop(QStringLiteral("570"))));
    EXPECT_TRUE(test::await(PlatformGameLauncher::launchEpicShop(QStringLiteral("fall-guys"))));
    EXPECT_TRUE(test::await(PlatformGameLauncher::launchVortiaShop(QStringLiteral("game_1.2"))));
    installSteam(logs.prefix());
    installEpic(logs.prefix());
    installVortia(logs.prefix());
    EXPECT_TRUE(test::await(PlatformGameLauncher::launchSteamShop(QStringLiteral("570"))));
    EXPECT_TRUE(test::await(PlatformGameLauncher::launchEpicShop(QStringLiteral("fall-guys"))));
    EXPECT_TRUE(test::await(PlatformGameLauncher::launchVortiaShop(QStringLiteral("game_1.2"))));
    EXPECT_EQ(opened(), QStringList({
                            web(hosts::steamWebStoreHost, "/app/570"),
                            web(hosts::epicWebStoreHost, "/store/product/fall-guys"),
                            web(hosts::vortiaWebStoreHost, "/store/game_1.2"),
                            QStringLiteral("steam://store/570"),
                            QStringLiteral("com.epicgames.launcher://store/product/fall-guys"),
                            QStringLiteral("vortia://action=StartFor&game_id=game_1.2"),
                        }));
}

TEST_F(StoreLinks, IdsOutsideTheirStoresFormOpenNothingAndAreLogged) {
    installSteam(logs.prefix());
    installEpic(logs.prefix());
    installVortia(logs.prefix());
    const QStringList badSlugs = {QString(),
                                  QStringLiteral("a b"),
                                  QStringLiteral("x&action=Run"),
                                  QStringLiteral("../../bin/sh"),
                                  QStringLiteral("slug?q=1"),
                                  QStringLiteral("-\n-")};
    for (const QString &id : badSlugs + QStringList{QStringLiteral("570a"), QStringLiteral("-570")}) {
        EXPECT_FALSE(test::await(PlatformGameLauncher::launchSteamShop(id))) << id.toStdString();
    }
    for (const QString &id : badSlugs) {
        EXPECT_FALSE(test::await(PlatformGameLauncher::launchEpicShop(id))) << id.toStdString();
        EXPECT_FALSE(test::await(PlatformGameLauncher::launchVortiaShop(id))) << id.toStdString();
    }
    EXPECT_EQ(opened(), QStringList());
    EXPECT_TRUE(logs.todayLines(QStringLiteral("main"))
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("refused to open the store of the id \"x&action=Run\"")));
}

TEST_F(StoreLinks, TheGamesPlatformPicksTheLinkAndMissingIdsOpenNothing) {
    GameVO game;
    game.platform = GamePlatformType::epic;
    game.platformGameSubId = QStringLiteral("slug");
    // Epic needs its product id as well as the slug.
    EXPECT_FALSE(test::await(PlatformGameLauncher::launchStoreOf(game)));
    game.platformGameId = QStringLiteral("abc123");
    EXPECT_TRUE(test::await(PlatformGameLauncher::launchStoreOf(game)));
    game.platform = GamePlatformType::steam;
    // A Steam id is digits only.
    EXPECT_FALSE(test::await(PlatformGameLauncher::launchStoreOf(game)));
    game.platformGameId = QStringLiteral("440");
    EXPECT_TRUE(test::await(PlatformGameLauncher::launchStoreOf(game)));
    game.platform = GamePlatformType::unknown;
    EXPECT_FALSE(test::await(PlatformGameLauncher::launchStoreOf(game)));
    EXPECT_EQ(opened(), QStringList({web(hosts::epicWebStoreHost, "/store/product/slug"),
                                     web(hosts::steamWebStoreHost, "/app/440")}));
}

} // namespace
} // namespace stelo
