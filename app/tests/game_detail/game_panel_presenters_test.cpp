#include "ui/theme/x_colors.h"
#include "ui/widget/game/game_basic_info_presenter.h"
#include "ui/widget/game/game_stelo_info_presenter.h"
#include "ui/widget/game/game_stelo_status_presenter.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

GameVO supported(GameType type, SteloState mod, ConfigState config,
                 std::optional<PreferMode> prefer = PreferMode::mode3D) {
    GameVO game;
    game.isSupport = true;
    game.type = type;
    game.modState = mod;
    game.configState = config;
    game.preferMode = prefer;
    return game;
}

struct StatusRow {
    const char *what;
    GameVO game;
    bool fullEdition;
    const char *layout;
    const char *statusKey;
    bool redDot;
    bool launchEnabled;
    bool launchBesideInstall;
};

TEST(GameSteloStatusPresenter, CaseTable) {
    using enum SteloState;
    using enum ConfigState;
    GameVO unsupported;
    unsupported.modState = appNotInstall;
    const GameType mod = GameType::mod3D;
    const GameType origin = GameType::origin3D;
    const std::vector<StatusRow> rows = {
        {"unsupported, no launch command", unsupported, true, "unsupported", "str_game_no_3d_support", false,
         true, false},
        {"native 3D installed, config error", supported(origin, steloInstalled, configError), true, "launch",
         "", false, true, false},
        {"native 3D not installed", supported(origin, appNotInstall, needNotConfig), true, "notInstalled", "",
         false, true, false},
        {"game not installed", supported(mod, appNotInstall, notInstall), true, "notInstalled", "", false,
         true, false},
        {"no mod, full edition", supported(mod, steloNotInstall, notInstall), true, "install", "", false,
         true, true},
        {"no mod, lite edition", supported(mod, steloNotInstall, notInstall), false, "install", "", false,
         true, false},
        {"mod installing", supported(mod, steloInstalling, notInstall), true, "downloading", "", false, false,
         false},
        {"mod updating", supported(mod, steloUpdating, installed), true, "downloading", "", false, false,
         false},
        {"mod reinstalling", supported(mod, steloReinstalling, installed), true, "downloading", "", false,
         false, false},
        {"config updating, mod installed", supported(mod, steloInstalled, updating), true, "downloading", "",
         false, false, false},
        {"config installing", supported(mod, steloInstalled, installing), true, "downloading", "", false,
         false, false},
        {"config reinstalling", supported(mod, steloNeedUpdate, reinstalling), true, "downloading", "", false,
         false, false},
        {"both updatable", supported(mod, steloNeedUpdate, needUpdate), true, "normal",
         "str_updatable_3d_quality", true, true, false},
        {"mod updatable", supported(mod, steloNeedUpdate, installed), true, "normal",
         "str_updatable_3d_component", true, true, false},
        {"config updatable", supported(mod, steloInstalled, needUpdate), true, "normal",
         "str_updatable_quality", true, true, false},
        {"config error in 3D", supported(mod, steloInstalled, configError), true, "normal",
         "str_quality_not_completed", false, false, false},
        {"config error in 2D", supported(mod, steloInstalled, configError, PreferMode::mode2D), true,
         "normal", "str_quality_not_completed", false, true, false},
        {"config missing in 3D", supported(mod, steloInstalled, notInstall), true, "normal", "str_ready_3d",
         false, false, false},
        {"config missing, no preference", supported(mod, steloInstalled, notInstall, std::nullopt), true,
         "normal", "str_ready_3d", false, false, false},
        {"config missing in 2D", supported(mod, steloInstalled, notInstall, PreferMode::mode2D), true,
         "normal", "str_ready_3d", false, true, false},
        {"ready", supported(mod, steloInstalled, installed), true, "normal", "str_ready_3d", false, true,
         false},
        {"ready, manual configuration", supported(mod, steloInstalled, manualInstall), false, "normal",
         "str_ready_3d", false, true, false},
        {"mod type unknown, installed", supported(GameType::unknown, steloInstalled, needNotConfig), true,
         "normal", "str_ready_3d", false, true, false},
    };
    for (const StatusRow &row : rows) {
        const GameStatusView view = GameSteloStatusPresenter::present(row.game, row.fullEdition);
        EXPECT_EQ(view.layout, QString::fromLatin1(row.layout)) << row.what;
        EXPECT_EQ(view.statusKey, QString::fromLatin1(row.statusKey)) << row.what;
        EXPECT_EQ(view.redDot, row.redDot) << row.what;
        EXPECT_EQ(view.launchEnabled, row.launchEnabled) << row.what;
        EXPECT_EQ(view.launchBesideInstall, row.launchBesideInstall) << row.what;
        EXPECT_EQ(view.preferMenu, row.fullEdition) << row.what;
    }
}

TEST(GameSteloStatusPresenter, RunModeFollowsThePreference) {
    EXPECT_TRUE(GameSteloStatusPresenter::present(
                    supported(GameType::mod3D, SteloState::steloInstalled, ConfigState::installed), true)
                    .prefer3D);
    for (const std::optional<PreferMode> prefer :
         {std::optional(PreferMode::mode2D), std::optional<PreferMode>()}) {
        EXPECT_FALSE(
            GameSteloStatusPresenter::present(
                supported(GameType::mod3D, SteloState::steloInstalled, ConfigState::installed, prefer), true)
                .prefer3D);
    }
}

TEST(GameSteloStatusPresenter, OnlyDownloadAndInstallFailuresHaveAToast) {
    EXPECT_EQ(GameSteloStatusPresenter::installFailureKey(ModResultEnum::modDownloadFailed),
              QStringLiteral("str_mod_download_failed"));
    EXPECT_EQ(GameSteloStatusPresenter::installFailureKey(ModResultEnum::modInstallFailed),
              QStringLiteral("str_mod_install_failed"));
    for (const ModResultEnum quiet :
         {ModResultEnum::success, ModResultEnum::jsonLoadFailed, ModResultEnum::networkError}) {
        EXPECT_EQ(GameSteloStatusPresenter::installFailureKey(quiet), QString())
            << toText(quiet).toStdString();
    }
}

constexpr QRgb kCyan = GameSteloInfoPresenter::cyan;
constexpr QRgb kRed = GameSteloInfoPresenter::red;
constexpr QRgb kWhite60 = GameSteloInfoPresenter::white60;
constexpr QRgb kBrand = 0;

QColor colourOf(QRgb rgb) {
    return rgb == kBrand ? XColors::primary() : QColor::fromRgba(rgb);
}

struct ModStateRow {
    SteloState state;
    const char *key;
    QRgb colour;
    bool loading;
    bool updateLink;
    bool reinstall;
};

TEST(GameSteloInfoPresenter, ComponentStateTable) {
    using enum SteloState;
    const std::vector<ModStateRow> rows = {
        {appNotInstall, "str_not_installed", kRed, false, false, false},
        {steloNotInstall, "str_not_installed", kRed, false, false, false},
        {steloInstalling, "str_installing", kCyan, true, false, false},
        {steloInstalled, "str_installed", kBrand, false, false, true},
        {steloReinstalling, "str_reinstalling", kCyan, true, false, true},
        {steloNeedUpdate, "str_click_to_update", kBrand, false, true, true},
        {steloUpdating, "str_updating", kCyan, true, false, true},
    };
    for (const ModStateRow &row : rows) {
        const GameInfoView view =
            GameSteloInfoPresenter::present(supported(GameType::mod3D, row.state, ConfigState::installed));
        EXPECT_EQ(view.layout, QStringLiteral("mod3D"));
        EXPECT_EQ(view.modStateKey, QString::fromLatin1(row.key)) << valueName(row.state).toStdString();
        EXPECT_EQ(view.modStateColor, colourOf(row.colour)) << valueName(row.state).toStdString();
        EXPECT_EQ(view.modStateLoading, row.loading) << valueName(row.state).toStdString();
        EXPECT_EQ(view.modStateIsUpdateLink, row.updateLink) << valueName(row.state).toStdString();
        EXPECT_EQ(view.reinstallMod, row.reinstall) << valueName(row.state).toStdString();
    }
}

struct ConfigRow {
    ConfigState state;
    const char *chipKey;
    QRgb colour;
    const char *icon;
    bool tinted;
    bool tip;
    const char *tipText;
    const char *tipLink;
    bool reinstall;
};

TEST(GameSteloInfoPresenter, ConfigurationTableWithAGuideAddress) {
    using enum ConfigState;
    const std::vector<ConfigRow> rows = {
        {needNotConfig, "str_no_config_needed", kWhite60, "", false, true, "str_default_settings", "", false},
        {manualInstall, "str_manual_config_needed", kWhite60, "", false, true, "", "str_manual_config",
         false},
        {notInstall, "str_not_configured", kWhite60, "images/ic_check_error_2.svg", false, false, "", "",
         false},
        {installing, "str_configuring", kCyan, "images/ic_refresh.svg", true, false, "", "", false},
        {installed, "str_auto_config_completed", kBrand, "images/ic_check.svg", false, true,
         "str_auto_quality_config", "", true},
        {configError, "str_auto_config_failed", kRed, "images/ic_check_error.svg", false, true,
         "str_target_dir_error", "str_view_solutions", true},
        {needUpdate, "str_updatable_config", kBrand, "", false, true, "str_config_update_needed", "", true},
        {updating, "str_updating_config", kCyan, "images/ic_refresh.svg", true, false, "", "", true},
        {reinstalling, "str_reconfiguring", kCyan, "images/ic_refresh.svg", true, false, "", "", true},
    };
    for (const ConfigRow &row : rows) {
        GameVO game = supported(GameType::mod3D, SteloState::steloInstalled, row.state);
        game.configStateCode = 2;
        game.tutorialUrl = QStringLiteral("https://guide.example/setup");
        const GameInfoView view = GameSteloInfoPresenter::present(game);
        const QString what = valueName(row.state);
        EXPECT_EQ(view.chipKey, QString::fromLatin1(row.chipKey)) << what.toStdString();
        EXPECT_EQ(view.chipColor, colourOf(row.colour)) << what.toStdString();
        EXPECT_EQ(view.chipIcon, QString::fromLatin1(row.icon)) << what.toStdString();
        EXPECT_EQ(view.chipIconTinted, row.tinted) << what.toStdString();
        EXPECT_EQ(view.chipClickable, row.state == needUpdate) << what.toStdString();
        EXPECT_EQ(view.stateTip, row.tip) << what.toStdString();
        EXPECT_EQ(view.tipTextKey, QString::fromLatin1(row.tipText)) << what.toStdString();
        EXPECT_EQ(view.tipLinkKey, QString::fromLatin1(row.tipLink)) << what.toStdString();
        EXPECT_EQ(view.reinstallConfig, row.reinstall) << what.toStdString();
    }
}

TEST(GameSteloInfoPresenter, ConfigurationErrorTipNeedsAGuideAndNamesTheCode) {
    struct Row {
        std::optional<qint64> code;
        std::optional<QString> tutorial;
        bool tip;
        const char *text;
    };
    const std::vector<Row> rows = {
        {1, QStringLiteral("https://g.example"), true, "str_config_error"},
        {2, QStringLiteral("https://g.example"), true, "str_target_dir_error"},
        {3, QStringLiteral("https://g.example"), true, "str_config_download_failed"},
        {4, QStringLiteral("https://g.example"), true, "str_copy_failed"},
        {0, QStringLiteral("https://g.example"), true, ""},
        {std::nullopt, QStringLiteral("https://g.example"), true, ""},
        {9, QStringLiteral("https://g.example"), true, ""},
        {2, QString(), false, ""},
        {2, std::nullopt, false, ""},
    };
    for (const Row &row : rows) {
        GameVO game = supported(GameType::mod3D, SteloState::steloInstalled, ConfigState::configError);
        game.configStateCode = row.code;
        game.tutorialUrl = row.tutorial;
        const GameInfoView view = GameSteloInfoPresenter::present(game);
        EXPECT_EQ(view.stateTip, row.tip) << row.code.value_or(-1);
        EXPECT_EQ(view.tipTextKey, QString::fromLatin1(row.text)) << row.code.value_or(-1);
        EXPECT_EQ(view.tipLinkKey, row.tip ? QStringLiteral("str_view_solutions") : QString());
    }
}

TEST(GameSteloInfoPresenter, LayoutsByTypeAndNativeGame) {
    GameVO unsupported = supported(GameType::mod3D, SteloState::steloInstalled, ConfigState::installed);
    unsupported.isSupport = false;
    EXPECT_EQ(GameSteloInfoPresenter::present(unsupported).layout, QStringLiteral("none"));
    EXPECT_EQ(GameSteloInfoPresenter::present(
                  supported(GameType::unknown, SteloState::steloInstalled, ConfigState::installed))
                  .layout,
              QStringLiteral("other"));

    const GameInfoView native = GameSteloInfoPresenter::present(
        supported(GameType::origin3D, SteloState::steloInstalled, ConfigState::needNotConfig));
    EXPECT_EQ(native.layout, QStringLiteral("origin3D"));
    EXPECT_EQ(native.chipKey, QStringLiteral("str_native_3d"));
    EXPECT_EQ(native.chipColor, QColor::fromRgba(kWhite60));
    EXPECT_EQ(native.chipIcon, QString());
    EXPECT_TRUE(native.stateTip);
    EXPECT_EQ(native.tipTextKey, QStringLiteral("str_origin_3d_config_tips"));
    EXPECT_EQ(native.tipLinkKey, QStringLiteral("str_starting_method"));
    EXPECT_FALSE(native.reinstallConfig);
}

TEST(GameBasicInfoPresenter, InstallationChannelPathAndStoreLink) {
    LocalApp steamApp(QStringLiteral("2310"), QStringLiteral("Game"), QString());
    steamApp.platformType = 3;
    steamApp.installPath = QStringLiteral("/prefix/drive_c/Games/Game");

    GameVO game = supported(GameType::mod3D, SteloState::steloInstalled, ConfigState::installed);
    game.platform = GamePlatformType::steam;
    GameBasicInfoView view = GameBasicInfoPresenter::present(game, &steamApp);
    EXPECT_TRUE(view.installed);
    EXPECT_EQ(view.channel, QStringLiteral("Steam"));
    EXPECT_EQ(view.installPath, QStringLiteral("/prefix/drive_c/Games/Game"));
    EXPECT_EQ(view.storeIcon, QStringLiteral("images/ic_steam.png"));
    EXPECT_TRUE(view.storeGlow);

    // Installed, but its LocalApp is not selected: empty channel and path.
    view = GameBasicInfoPresenter::present(game, nullptr);
    EXPECT_TRUE(view.installed);
    EXPECT_EQ(view.channel, QString());
    EXPECT_EQ(view.installPath, QString());

    game.modState = SteloState::appNotInstall;
    game.platform = GamePlatformType::epic;
    view = GameBasicInfoPresenter::present(game, nullptr);
    EXPECT_FALSE(view.installed);
    EXPECT_EQ(view.storeIcon, QStringLiteral("images/ic_epic.png"));
    EXPECT_FALSE(view.storeGlow);

    game.platform = GamePlatformType::vortia;
    EXPECT_EQ(GameBasicInfoPresenter::present(game, nullptr).storeIcon,
              QStringLiteral("images/ic_vortia.png"));
    game.platform = GamePlatformType::unknown;
    EXPECT_EQ(GameBasicInfoPresenter::present(game, nullptr).storeIcon, QString());
}

TEST(GameBasicInfoPresenter, UninstallFromTheInstalledComponentOn) {
    using enum SteloState;
    for (const SteloState state : {appNotInstall, steloNotInstall, steloInstalling}) {
        EXPECT_FALSE(GameBasicInfoPresenter::canUninstall(state)) << valueName(state).toStdString();
    }
    for (const SteloState state : {steloInstalled, steloReinstalling, steloNeedUpdate, steloUpdating}) {
        EXPECT_TRUE(GameBasicInfoPresenter::canUninstall(state)) << valueName(state).toStdString();
    }
}

} // namespace
} // namespace stelo
