/*
 * Checks the seven message catalogs against tables written out here: which catalogs load and in
 * what order, the keys each holds, the exact English texts, how each template places its one
 * argument, and a set of fixed translations. The helpers `catalog` and `entry` turn a missing
 * catalog or key into a thrown error, and `text` reads any entry as a plain string. `brokenShapes`
 * then applies punctuation and spacing rules to every text of one catalog, with Japanese and
 * Simplified Chinese (`cjk`) kept apart from the rest. It collects every broken rule so a single
 * failure lists them all.
 */
#include "l10n/message_lookup.h"
#include "l10n/messages_all.h"

#include "support/qt_printers.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace stelo::intl {
namespace {

// Locale names in the order `catalogLocaleNames()` must return them, which is also the order every
// loop here walks.
const QStringList kLocales = {"de", "en", "es", "fr", "ja", "ko", "zh_CN"};

// Every key of the catalogs in stored order, with its English text (a template's text before its argument).
struct KeyText {
    const char *key;
    // For a template this holds only the part before the argument. Every English template has an
    // empty part after it, so this equals the template's whole text with an empty argument.
    // `intl_end` has an empty text.
    const char *english;
};
const KeyText kKeys[] = {
    {"intl_end", ""},
    {"str_2d_game_mode", "2D Game Mode"},
    {"str_2d_to_3d_notice",
     "After adding a 2D format source, it can be viewed in 3D using the 2D to 3D plugin."},
    {"str_2d_video", "2D Video"},
    {"str_3d_app_desc", "Global 2D-to-3D Integration Component with 3D Screen and Camera Driver Support"},
    {"str_3d_component", "3D Components"},
    {"str_3d_component_desc", "Global 2D to 3D Conversion Function Component"},
    {"str_3d_component_uninstall_failed",
     "3D component uninstallation failed. The game may be running. Please close the game and try again."},
    {"str_3d_game_mode", "3D Game Mode"},
    {"str_3d_model", "3D Model"},
    {"str_3d_model_ai_generator", "3D Model AI Generator"},
    {"str_3d_model_viewer", "3D Model Viewer"},
    {"str_3d_settings", "3D Related Settings"},
    {"str_3d_status", "3D Component Status"},
    {"str_3d_video", "3D Video"},
    {"str_3d_video_player", "3D Video Player"},
    {"str_3d_video_sbs", "3D Video (SBS)"},
    {"str_actions", "Operation"},
    {"str_adjust_3d_depth", "3D Depth Enhancement/Reduction:"},
    {"str_adjust_3d_strength", "3D Intensity Enhancement/Reduction:"},
    {"str_agree_read_privacy_policy", "I have read and agree to the "},
    {"str_agree_read_user_agreement", "I have read and agree to the "},
    {"str_app_name", "Program Name"},
    {"str_auto_config_completed", "Automatic configuration completed"},
    {"str_auto_config_failed", "Automatic configuration failed"},
    {"str_auto_quality_config", "Quality configuration has been automatically completed. Please do not "
                                "change quality settings after entering the game."},
    {"str_back", "Back"},
    {"str_cancel", "Cancel"},
    {"str_check_updates", "Check for Updates"},
    {"str_click_to_update", "Click to Update"},
    {"str_collapse", "Collapse"},
    {"str_component_reinstall_failed", "Failed to reinstall component. The game may be running."},
    {"str_component_update_failed", "Failed to update component. The game may be running."},
    {"str_config_download_failed", "Configuration file download failed"},
    {"str_config_error", "Configuration information error"},
    {"str_config_reinstall_failed", "Failed to reinstall configuration. The game may be running."},
    {"str_config_update_needed", "Configuration file has an update. Please update before playing."},
    {"str_configuring", "Configuring..."},
    {"str_confirm", "Confirm"},
    {"str_continue", "Continue"},
    {"str_converted_3d_games", "Converted 3D Games"},
    {"str_copy_failed", "Copy failed"},
    {"str_current_version", "Current Version"},
    {"str_data_load_failed", "Data loading failed. Please try again later."},
    {"str_default_settings",
     "Default settings already provide a 3D experience. No additional setup is needed."},
    {"str_download_install", "Download and Install"},
    {"str_download_update", "Download Update"},
    {"str_downloading", "Downloading..."},
    {"str_enter_3d_world", "Enter 3D World"},
    {"str_exit", "Quit"},
    {"str_exit_to_install", "About to quit the software and install"},
    {"str_expand", "Expand"},
    {"str_extra_quality_settings", "Extra Quality Settings"},
    {"str_features", "Program Functions"},
    {"str_game", "Game"},
    {"str_game_info", "Game Basic Information"},
    {"str_game_install_status", "Game Installation Status"},
    {"str_game_no_3d_support", "This game does not support 3D mode"},
    {"str_game_not_installed", "Game not installed"},
    {"str_game_quality", "Some games require adjusting quality settings for the best 3D effect."},
    {"str_game_running", "Press during game operation"},
    {"str_graphics_update_failed", "Failed to update quality configuration. The game may be running."},
    {"str_in_game_3d_adjustment", "Adjust \"3D Depth\" and \"3D Intensity\" in the game"},
    {"str_install_3d_component", "Click to install 3D components and quality files"},
    {"str_install_channel", "Installation Channel"},
    {"str_install_path", "Installation Path (Auto Scan)"},
    {"str_install_to", "Installable "},
    {"str_install_update", "Install Update"},
    {"str_installed", "Installed"},
    {"str_installed_games", "Installed Games"},
    {"str_installing", "Installing…"},
    {"str_launch_game", "Launch Game"},
    {"str_loading", "Loading..."},
    {"str_local_game", "Local Games"},
    {"str_main_app", "Main Program"},
    {"str_manual_config", "View how to configure manually"},
    {"str_manual_config_needed", "Manual configuration required"},
    {"str_mod_download_failed", "Mod file download failed. Please try again later."},
    {"str_mod_install_failed", "Mod file installation failed. Please try again later."},
    {"str_my_games", "My Games"},
    {"str_native_3d", "Native 3D games require no setup"},
    {"str_native_3d_game", "Native 3D Game"},
    {"str_native_3d_game_tips",
     "This game is a native 3D game. You can enable the left-right image 3D mode and adjust 3D depth and "
     "intensity settings in the in-game graphics settings."},
    {"str_network_load_failed", "Network loading failed. Please try again later."},
    {"str_no_config_needed", "No additional configuration needed"},
    {"str_no_games", "No games available"},
    {"str_no_version", "No version available"},
    {"str_no_videos", "No videos available"},
    {"str_not_configured", "Not configured"},
    {"str_not_installed", "Not installed"},
    {"str_not_stelo_3d", "Unconverted 3D Games"},
    {"str_official", "Officially Provided"},
    {"str_open", "Open"},
    {"str_origin_3d_config_tips", "View the 3D of this native game"},
    {"str_orvex_video_3d", "Orvex Video 3D"},
    {"str_overview", "Overview"},
    {"str_overview_3d", "3D Game Overview"},
    {"str_privacy_policy", "Privacy Agreement"},
    {"str_quality_not_completed", "Quality settings not completed"},
    {"str_ready_3d", "3D Ready"},
    {"str_reconfiguring", "Reconfiguring..."},
    {"str_reinstall_3d_component", "Reinstall 3D Components"},
    {"str_reinstall_config", "Reinstall Configuration"},
    {"str_reinstalling", "Reinstalling..."},
    {"str_remove_from_list", "Remove from list"},
    {"str_run_mode", "Operation Mode:"},
    {"str_sbs_format_only_notice",
     "Only supports SBS format 3D sources. Do not add red-blue or top-bottom format 3D videos."},
    {"str_search_videos", "Search for videos..."},
    {"str_searching_game", "Search for games..."},
    {"str_select_video_format", "Please select video format"},
    {"str_set_as_2d", "Set to 2D"},
    {"str_set_as_3d", "Set to 3D"},
    {"str_sort_alphabetical", "Sort by first letter (A-Z)"},
    {"str_sort_by_add_order", "By addition order (New-Old)"},
    {"str_starting_method", "How to Enable"},
    {"str_store_url", "Store Address"},
    {"str_target_dir_error", "Target directory abnormal"},
    {"str_third_parties", "Third Party"},
    {"str_to_install", "Install"},
    {"str_undefined_format", "Undefined format"},
    {"str_uninstall_3d", "Uninstall 3D Components"},
    {"str_uninstalled_convertible_games", "Not installed and convertible 3D games"},
    {"str_updatable_3d_component", "3D Components can be updated"},
    {"str_updatable_3d_quality", "3D Components and quality settings can be updated"},
    {"str_updatable_config", "Configuration file can be updated"},
    {"str_updatable_quality", "Quality settings can be updated"},
    {"str_update", "Update"},
    {"str_update_center", "Update Center"},
    {"str_update_file_corrupted", "Update file corrupted. Please download again."},
    {"str_update_to", "Updatable "},
    {"str_update_to_date", "Latest"},
    {"str_update_version", "Update version, quit the software to apply the update"},
    {"str_updating", "Updating..."},
    {"str_updating_config", "Updating configuration..."},
    {"str_user_agreement", "User Agreement"},
    {"str_version_number", "Version Number "},
    {"str_video", "Video"},
    {"str_video_already_exists", "Video already exists"},
    {"str_video_delete_tips", "The original link of this video has been deleted. Do you want to delete this "
                              "video and its link together?"},
    {"str_videos", "Videos"},
    {"str_view_solutions", "View possible solutions"},
    {"str_welcome_use", "Welcome to "},
};

// One template per key and locale, split around its single argument. An empty `before` or `after`
// means the argument starts or ends the text, as in the Japanese and Korean rows.
struct TemplateText {
    const char *key;
    const char *locale;
    const char *before;
    const char *after;
};
const TemplateText kTemplates[] = {
    {"str_agree_read_privacy_policy", "en", "I have read and agree to the ", ""},
    {"str_agree_read_privacy_policy", "de", "Ich habe die ", " gelesen und stimme zu"},
    {"str_agree_read_privacy_policy", "es", "He leído y acepto la ", ""},
    {"str_agree_read_privacy_policy", "fr", "J'ai lu et j'accepte la ", ""},
    {"str_agree_read_privacy_policy", "ja", "", "を読み、同意しました"},
    {"str_agree_read_privacy_policy", "ko", "", "을(를) 읽고 동의합니다"},
    {"str_agree_read_privacy_policy", "zh_CN", "我已阅读并同意 ", ""},
    {"str_agree_read_user_agreement", "en", "I have read and agree to the ", ""},
    {"str_agree_read_user_agreement", "de", "Ich habe die ", " gelesen und stimme zu"},
    {"str_agree_read_user_agreement", "es", "He leído y acepto el ", ""},
    {"str_agree_read_user_agreement", "fr", "J'ai lu et j'accepte le ", ""},
    {"str_agree_read_user_agreement", "ja", "", "を読み、同意しました"},
    {"str_agree_read_user_agreement", "ko", "", "을(를) 읽고 동의합니다"},
    {"str_agree_read_user_agreement", "zh_CN", "我已阅读并同意 ", ""},
    {"str_install_to", "en", "Installable ", ""},
    {"str_install_to", "de", "Installierbar ", ""},
    {"str_install_to", "es", "Instalable ", ""},
    {"str_install_to", "fr", "Installable ", ""},
    {"str_install_to", "ja", "インストール可能 ", ""},
    {"str_install_to", "ko", "설치 가능 ", ""},
    {"str_install_to", "zh_CN", "可安装", ""},
    {"str_update_to", "en", "Updatable ", ""},
    {"str_update_to", "de", "Aktualisierbar ", ""},
    {"str_update_to", "es", "Actualizable ", ""},
    {"str_update_to", "fr", "Mise à jour possible ", ""},
    {"str_update_to", "ja", "更新可能 ", ""},
    {"str_update_to", "ko", "업데이트 가능 ", ""},
    {"str_update_to", "zh_CN", "可更新", ""},
    {"str_version_number", "en", "Version Number ", ""},
    {"str_version_number", "de", "Versionsnummer ", ""},
    {"str_version_number", "es", "Número de versión ", ""},
    {"str_version_number", "fr", "Numéro de version ", ""},
    {"str_version_number", "ja", "バージョン番号", ""},
    {"str_version_number", "ko", "버전 번호 ", ""},
    {"str_version_number", "zh_CN", "版本号", ""},
    {"str_welcome_use", "en", "Welcome to ", ""},
    {"str_welcome_use", "de", "Willkommen bei ", ""},
    {"str_welcome_use", "es", "Bienvenido a ", ""},
    {"str_welcome_use", "fr", "Bienvenue sur ", ""},
    {"str_welcome_use", "ja", "", " へようこそ"},
    {"str_welcome_use", "ko", "", "에 오신 것을 환영합니다"},
    {"str_welcome_use", "zh_CN", "欢迎使用 ", ""},
};

// Translations whose exact wording is fixed.
struct FixedText {
    const char *key;
    const char *locale;
    const char *text;
};
const FixedText kFixedTranslations[] = {
    {"str_orvex_video_3d", "de", "Orvex Video 3D"},
    {"str_orvex_video_3d", "es", "Orvex Video 3D"},
    {"str_orvex_video_3d", "fr", "Orvex Vidéo 3D"},
    {"str_orvex_video_3d", "ja", "Orvexビデオ3D"},
    {"str_orvex_video_3d", "ko", "Orvex 비디오 3D"},
    {"str_orvex_video_3d", "zh_CN", "Orvex视频3D"},
    {"str_installing", "de", "Wird installiert…"},
    {"str_installing", "es", "Instalando…"},
    {"str_installing", "fr", "Installation en cours…"},
    {"str_installing", "ja", "インストール中…"},
    {"str_installing", "ko", "설치 중…"},
    {"str_installing", "zh_CN", "正在安装…"},
    {"str_downloading", "ja", "ダウンロード中..."},
    {"str_downloading", "ko", "다운로드 중..."},
    {"str_downloading", "zh_CN", "正在下载..."},
    {"str_adjust_3d_depth", "ja", "3D深度強調/減弱："},
    {"str_adjust_3d_depth", "zh_CN", "3D景深增强/减弱："},
    {"str_adjust_3d_depth", "fr", "Renforcement/Réduction de la profondeur 3D :"},
    {"str_run_mode", "ja", "実行モード:"},
    {"str_run_mode", "zh_CN", "运行模式:"},
    {"str_run_mode", "fr", "Mode de fonctionnement :"},
    {"str_3d_video_sbs", "ja", "3Dビデオ（SBS）"},
    {"str_3d_video_sbs", "zh_CN", "3D视频（SBS）"},
    {"str_install_path", "ja", "インストールパス（自動スキャン）"},
    {"str_install_path", "zh_CN", "安装路径（自动扫描）"},
    {"str_sort_alphabetical", "ja", "頭文字順（A-Z）"},
    {"str_sort_by_add_order", "ja", "追加順（新→旧）"},
    {"str_sort_alphabetical", "zh_CN", "按首字母排序(A-Z)"},
    {"str_sort_by_add_order", "zh_CN", "按添加顺序(新-旧)"},
    {"str_in_game_3d_adjustment", "ja", "ゲーム内の「3D深度」と「3D強度」を調整"},
    {"str_in_game_3d_adjustment", "ko", "게임 내 '3D 깊이' 및 '3D 강도' 조정"},
    {"str_in_game_3d_adjustment", "zh_CN", "游戏内“3D景深”和“3D强度”调整"},
    {"str_mod_download_failed", "ko", "Mod 파일 다운로드 실패. 나중에 다시 시도하세요."},
    {"str_mod_download_failed", "zh_CN", "Mod文件下载失败，请稍后重试"},
    {"str_data_load_failed", "zh_CN", "数据加载失败，请稍后重试"},
    {"str_video_delete_tips", "zh_CN", "该视频原始链接已被删除，是否将该视频与链接一并删除"},
    {"str_videos", "de", "Videos"},
    {"str_videos", "es", "Vídeos"},
    {"str_videos", "fr", "Vidéos"},
    {"str_videos", "ja", "ビデオ"},
    {"str_videos", "ko", "비디오"},
    {"str_videos", "zh_CN", "视频"},
};

// Keys whose text must end in three ASCII full stops in every catalog, and no other key may end
// so. `str_installing` is left out because it ends in a single ellipsis character instead.
const QSet<QString> kProgressKeys = {"str_configuring",    "str_downloading",  "str_loading",
                                     "str_reconfiguring",  "str_reinstalling", "str_search_videos",
                                     "str_searching_game", "str_updating",     "str_updating_config"};
// The only zh_CN sentences that end with a full stop.
const QSet<QString> kChineseFullStops = {
    "str_3d_component_uninstall_failed", "str_component_reinstall_failed", "str_component_update_failed",
    "str_config_reinstall_failed",       "str_graphics_update_failed",     "str_native_3d_game_tips"};

// Throws rather than returning null, so a missing catalog fails the current test as an exception
// instead of crashing on a null dereference.
const MessageLookup &catalog(const QString &locale) {
    const MessageLookup *found = findExact(locale);
    if (found == nullptr) {
        throw std::runtime_error("no catalog " + locale.toStdString());
    }
    return *found;
}

// Same contract as `catalog`: a key absent from that locale's catalog throws, naming both the
// locale and the key.
const MessageEntry &entry(const QString &locale, const QString &key) {
    const MessageEntry *found = catalog(locale).entry(key);
    if (found == nullptr) {
        throw std::runtime_error(locale.toStdString() + " has no " + key.toStdString());
    }
    return *found;
}

// A fixed text, or a template's whole text with an empty argument.
QString text(const QString &locale, const QString &key) {
    // Evaluates with one empty argument so fixed texts and templates can be read the same way. The
    // German privacy template, for example, gives "Ich habe die " + "" + " gelesen und stimme zu",
    // with two blanks in the middle.
    return entry(locale, key).evaluate({QString()});
}

// Linear search over `kKeys`. An unknown key yields an empty string, which `endsWithSingleStop`
// treats as having no full stop.
QString englishOf(const QString &key) {
    for (const KeyText &k : kKeys) {
        if (key == QLatin1String(k.key)) {
            return QString::fromUtf8(k.english);
        }
    }
    return {};
}

// True for a sentence such as "Data loading failed. Please try again later.". False for progress
// texts like "Loading..." and for "Installing…", whose last character is the ellipsis rather than
// '.'.
bool endsWithSingleStop(const QString &s) {
    return s.endsWith(u'.') && !s.endsWith(QStringLiteral("..."));
}

// Besides the order, each catalog must report the same name it was found under.
TEST(CatalogsTest, TheLoaderHasSevenCatalogsInItsOrder) {
    EXPECT_EQ(catalogLocaleNames(), kLocales);
    for (const QString &locale : kLocales) {
        EXPECT_EQ(catalog(locale).localeName(), locale);
    }
}

TEST(CatalogsTest, EveryCatalogHoldsEveryKeyInCodeUnitOrder) {
    QStringList expected;
    for (const KeyText &k : kKeys) {
        expected.append(QString::fromUtf8(k.key));
    }
    // Pins the table's size, so dropping or adding a row shows up here and not only as a mismatch
    // against the catalogs.
    ASSERT_EQ(expected.size(), 142);
    QStringList sorted = expected;
    // Case-sensitive QString sorting compares UTF-16 code units. '_' (0x5F) therefore sorts before
    // 's', putting "str_video_already_exists" ahead of "str_videos".
    sorted.sort(Qt::CaseSensitive);
    EXPECT_EQ(sorted, expected);
    for (const QString &locale : kLocales) {
        EXPECT_EQ(catalog(locale).keys(), expected) << locale.toStdString();
        // The `intl_end` entry exists in every catalog and must read as empty text.
        EXPECT_EQ(text(locale, QStringLiteral("intl_end")), QString()) << locale.toStdString();
    }
}

TEST(CatalogsTest, EnglishTextsAreExact) {
    for (const KeyText &k : kKeys) {
        // Works for templates too, because the English templates have no text after the argument;
        // see the note on `KeyText::english`.
        EXPECT_EQ(text(QStringLiteral("en"), QString::fromUtf8(k.key)), QString::fromUtf8(k.english))
            << k.key;
    }
}

TEST(CatalogsTest, TemplatesPutTheArgumentWhereEachLanguageWantsIt) {
    QSet<QString> templateKeys;
    for (const TemplateText &t : kTemplates) {
        templateKeys.insert(QString::fromUtf8(t.key));
        SCOPED_TRACE(std::string(t.locale) + " " + t.key);
        const MessageEntry &e = entry(QString::fromUtf8(t.locale), QString::fromUtf8(t.key));
        ASSERT_TRUE(e.isTemplate);
        EXPECT_EQ(e.before, QString::fromUtf8(t.before));
        EXPECT_EQ(e.after, QString::fromUtf8(t.after));
        // A marker argument shows where the argument lands. For the Japanese `str_welcome_use` the
        // expected result is "<x> へようこそ".
        EXPECT_EQ(e.evaluate({QStringLiteral("<x>")}),
                  QString::fromUtf8(t.before) + "<x>" + QString::fromUtf8(t.after));
    }
    // Counts distinct keys, since each key appears once per locale in `kTemplates`.
    EXPECT_EQ(templateKeys.size(), 6);
    for (const QString &locale : kLocales) {
        // The converse of the loop above: a key not in `kTemplates` must not be a template in any
        // catalog, and a template key must be one in every catalog.
        for (const QString &key : catalog(locale).keys()) {
            EXPECT_EQ(entry(locale, key).isTemplate, templateKeys.contains(key))
                << locale.toStdString() << " " << key.toStdString();
        }
    }
}

TEST(CatalogsTest, FixedTranslationsAreExact) {
    EXPECT_EQ(text("en", "str_orvex_video_3d"), QStringLiteral("Orvex Video 3D"));
    for (const FixedText &f : kFixedTranslations) {
        EXPECT_EQ(text(QString::fromUtf8(f.locale), QString::fromUtf8(f.key)), QString::fromUtf8(f.text))
            << f.locale << " " << f.key;
    }
}

// The rules every text of one catalog keeps; returns the broken ones.
QStringList brokenShapes(const QString &locale) {
    QStringList broken;
    // Records a failure as "key: rule [text]", reading the offending text again so the report
    // shows what was found.
    const auto check = [&](bool ok, const QString &key, const char *rule) {
        if (!ok) {
            broken.append(key + QStringLiteral(": ") + QLatin1String(rule) + QStringLiteral(" [") +
                          text(locale, key) + ']');
        }
    };
    // Korean is deliberately not grouped here. It follows the Latin-script rules for colons,
    // parentheses and sentence ends.
    const bool cjk = locale == QStringLiteral("ja") || locale == QStringLiteral("zh_CN");
    for (const QString &key : catalog(locale).keys()) {
        const MessageEntry &e = entry(locale, key);
        const QString s = text(locale, key);
        const QString english = englishOf(key);
        check(!s.contains(u'\n') && !s.contains(u'\r'), key, "no line break");
        // Templates are exempt because their blank sits next to the missing argument. English
        // `str_welcome_use` reads "Welcome to " with an empty argument and would otherwise fail.
        check(e.isTemplate || s == s.trimmed(), key, "no blank at either end");
        // `intl_end` is the only key allowed an empty text.
        check(key == QStringLiteral("intl_end") || !s.isEmpty(), key, "a text");
        // The check runs both ways: a progress key without "..." fails, and so does any other key
        // that ends with it.
        check(kProgressKeys.contains(key) == s.endsWith(QStringLiteral("...")), key,
              "three full stops exactly on progress texts");
        // Also both ways: `str_installing` must contain the ellipsis character, and no other text
        // may.
        check((key == QStringLiteral("str_installing")) == s.contains(QChar(0x2026)), key,
              "the ellipsis character only on str_installing");
        // Every `str_mod_` text keeps "Mod" in Latin letters, as in the Chinese "Mod文件下载失败，请稍后重试".
        check(!key.startsWith(QStringLiteral("str_mod_")) || s.contains(QStringLiteral("Mod")), key,
              "Mod in Latin letters");

        if (key == QStringLiteral("str_adjust_3d_depth") || key == QStringLiteral("str_adjust_3d_strength")) {
            check(cjk ? s.endsWith(QChar(0xFF1A)) : s.endsWith(u':'), key,
                  "full-width colon in ja and zh_CN only");
        }
        if (key == QStringLiteral("str_run_mode")) {
            check(s.endsWith(u':'), key, "plain colon in every catalog");
        }
        if (locale == QStringLiteral("fr") && s.endsWith(u':')) {
            // Applies to every French text ending in a colon, whatever its key.
            check(s.endsWith(QStringLiteral(" :")), key, "space before a French colon");
        }
        if (key == QStringLiteral("str_3d_video_sbs") || key == QStringLiteral("str_install_path")) {
            // Requires both parentheses in ja and zh_CN, and neither elsewhere. "3Dビデオ（SBS）"
            // passes, and so does English "3D Video (SBS)" because it has none.
            check(cjk == (s.contains(QChar(0xFF08)) && s.contains(QChar(0xFF09))), key,
                  "full-width parentheses in ja and zh_CN");
        }
        if (key == QStringLiteral("str_in_game_3d_adjustment") && !cjk && locale != QStringLiteral("ko")) {
            // Counts straight quotes only. Korean uses single quotes and the CJK catalogs use
            // their own marks, so those three skip the rule.
            check(s.count(u'"') == 4, key, "two straight double-quoted names");
        }

        // Sentence ends follow the English text, except where Japanese and Chinese have their own.
        if (locale == QStringLiteral("ja")) {
            // Japanese ends with U+3002 exactly where English has a single full stop. Texts ending
            // in "...", such as "ダウンロード中...", do not count as a full stop in English either.
            check(s.endsWith(QChar(0x3002)) == endsWithSingleStop(english), key,
                  "Japanese full stop where English has one");
        } else if (locale == QStringLiteral("zh_CN")) {
            // Chinese ignores the English here: `str_data_load_failed` has an English full stop,
            // yet its Chinese text "数据加载失败，请稍后重试" must not end in one.
            check(s.endsWith(QChar(0x3002)) == kChineseFullStops.contains(key), key,
                  "Chinese full stop on six keys only");
            check(!endsWithSingleStop(s), key, "no Latin full stop");
        } else {
            // Covers de, en, es, fr and ko. For English the rule holds trivially because the text
            // is compared with itself.
            check(endsWithSingleStop(s) == endsWithSingleStop(english), key,
                  "full stop where English has one");
        }
        if (cjk) {
            for (const QChar c : {u',', u';', u'!', u'?'}) {
                // Forbids the half-width forms of these marks anywhere in a Japanese or Chinese
                // text.
                check(!s.contains(c), key, "full-width punctuation");
            }
            check(!s.contains(u':') || key == QStringLiteral("str_run_mode"), key, "full-width colon");
            // The one allowed '(' is in the Chinese sort labels, such as "按首字母排序(A-Z)". The
            // Japanese sort labels use full-width parentheses.
            check(!s.contains(u'(') ||
                      (locale == QStringLiteral("zh_CN") && key.startsWith(QStringLiteral("str_sort_"))),
                  key, "full-width parentheses");
        }
    }
    return broken;
}

TEST(CatalogsTest, ShapeRulesHoldInEveryCatalog) {
    int englishSentences = 0;
    for (const KeyText &k : kKeys) {
        englishSentences += endsWithSingleStop(QString::fromUtf8(k.english)) ? 1 : 0;
    }
    EXPECT_EQ(englishSentences, 17);
    for (const QString &locale : kLocales) {
        EXPECT_EQ(brokenShapes(locale), QStringList()) << locale.toStdString();
    }
}

TEST(CatalogsTest, TheDeleteQuestionIsAQuestionExceptInChinese) {
    const QString key = QStringLiteral("str_video_delete_tips");
    for (const char *locale : {"en", "de", "ko"}) {
        EXPECT_TRUE(text(locale, key).endsWith(u'?')) << locale;
    }
    // Spanish opens the question with the character 0xBF as well as ending it with '?'.
    EXPECT_TRUE(text("es", key).startsWith(QChar(0xBF)));
    EXPECT_TRUE(text("es", key).endsWith(u'?'));
    // French puts a space before the question mark, as it does before a colon.
    EXPECT_TRUE(text("fr", key).endsWith(QStringLiteral(" ?")));
    EXPECT_TRUE(text("ja", key).endsWith(QChar(0xFF1F)));
    // Chinese carries neither the ASCII nor the 0xFF1F question mark, matching its
    // `kFixedTranslations` row.
    EXPECT_FALSE(text("zh_CN", key).contains(u'?') || text("zh_CN", key).contains(QChar(0xFF1F)));
}

} // namespace
} // namespace stelo::intl
