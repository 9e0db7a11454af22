#include "demo_prefix.h"
#include "manager/local_apps/scanner/windows_epic_games.h"
#include "manager/local_apps/scanner/windows_steam_games.h"
#include "manager/local_apps/scanner/windows_vortia_games.h"
#include "utils/windows/windows_utils.h"

#include "support/await.h"
#include "support/temp_prefix.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(DemoPrefix, HoldsASteamInstallWithTwoLibraries) {
    test::TempPrefix prefix;
    // Written twice: the second start finds its own files and links in place.
    devbackend::DemoPrefix::write(prefix.root());
    devbackend::DemoPrefix::write(prefix.root());

    const QList<LocalApp> apps = test::await(WindowsSteamGames::getInstance().scanLocalApps());
    QStringList summary;
    for (const LocalApp &app : apps) {
        summary << app.appId + QLatin1Char(' ') + app.appName + QLatin1Char(' ') +
                       app.launchCmd.value_or(QString());
    }
    EXPECT_EQ(summary, (QStringList{QStringLiteral("2310 Glacier Run steam://rungameid/2310"),
                                    QStringLiteral("4420 Harbor Lights steam://rungameid/4420"),
                                    QStringLiteral("5530 Night Tram steam://rungameid/5530"),
                                    QStringLiteral("7040 Paper Orbit steam://rungameid/7040")}));
    ASSERT_EQ(apps.size(), 4);

    // Cached artwork where the demo has it, the image store's addresses elsewhere.
    const auto cached = [](const std::optional<QString> &path) {
        return path && QFileInfo(*path).isFile();
    };
    EXPECT_TRUE(cached(apps[0].imageUri) && cached(apps[0].bgImageUri) && cached(apps[0].headerImageUri) &&
                cached(apps[0].iconPath));
    EXPECT_TRUE(cached(apps[1].headerImageUri));
    EXPECT_TRUE(apps[1].imageUri->startsWith(WindowsSteamGames::imageStoreBase()));
    EXPECT_TRUE(cached(apps[2].imageUri) && cached(apps[2].headerImageUri) && cached(apps[2].iconPath));
    EXPECT_FALSE(apps[3].iconPath);
    EXPECT_TRUE(apps[3].headerImageUri->startsWith(WindowsSteamGames::imageStoreBase()));
    EXPECT_TRUE(
        apps[2].installPath->endsWith(QStringLiteral("/drive_d/SteamLibrary/steamapps/common/Night Tram")));
}

TEST(DemoPrefix, HoldsEpicGamesAndVortiaInstallsWithGamesThatCarryIcons) {
    test::TempPrefix prefix;
    devbackend::DemoPrefix::write(prefix.root());
    devbackend::DemoPrefix::writeGameList(WindowsUtils::getApplicationSupportDir());

    QList<LocalApp> apps = test::await(WindowsEpicGames::getInstance().scanLocalApps());
    apps.append(test::await(WindowsVortiaGames::getInstance().scanLocalApps()));
    QStringList summary;
    for (const LocalApp &app : apps) {
        summary << app.appId + QLatin1Char(' ') + app.appName + QLatin1Char(' ') +
                       app.exeBaseName.value_or(QString());
        // Each game's executable is a Windows program with an icon of its own.
        EXPECT_EQ(app.smallIcon, false) << app.appId.toStdString();
        EXPECT_GT(QFileInfo(app.iconPath.value_or(QString())).size(), 0) << app.appId.toStdString();
    }
    EXPECT_EQ(summary, (QStringList{QStringLiteral("Sandpiper Sandpiper Sandpiper.exe"),
                                    QStringLiteral("CopperLantern Copper Lantern CopperLantern.exe"),
                                    QStringLiteral("1234 Some Game SomeGame.exe"),
                                    QStringLiteral("vt-1007 Ember Keep EmberKeep.exe")}));
}

} // namespace
} // namespace stelo
