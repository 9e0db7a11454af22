/*
 * Tests LanguageRegionRepo. At start-up it takes its locale either from the environment or from a
 * stored language setting read through StringLocale. It resolves that locale to a supported one;
 * seven appear here: en_US, de_DE, fr_FR, es_ES, ja_JP, ko_KR and zh_CN. Each fixture builds
 * preferences in a temporary prefix, writes the stored language if one is given, and only then
 * initialises the repo. The cases cover parsing of locale names, the order LC_ALL, LC_MESSAGES,
 * LANG, resolution of requested locales, the languageChanged signal, and platform locale changes
 * that are only acted on after applyPlatformLocale.
 */
#include "dimension/dimension.h"
#include "l10n/intl_lookup.h"
#include "l10n/messages_all.h"
#include "l10n/s.h"
#include "manager/locale/language_region_repo.h"
#include "manager/locale/string_locale.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include "support/await.h"
#include "support/qt_printers.h"
#include "support/temp_log_folder.h"
#include "support/temp_prefix.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace stelo {
namespace {

// A repository over its own preferences in a temporary prefix, started as the application starts it.
class LocaleFixture {
public:
    // The members are built in declaration order: prefix, then preferences, then stringLocale over
    // preferences, then repo over stringLocale. The body awaits preferences.init, writes the
    // optional stored language, and only then awaits repo.init, so the repo's start reads that
    // value.
    explicit LocaleFixture(std::optional<QString> storedLanguage = std::nullopt) {
        Dimension::getInstance().initDimension();
        test::await(preferences.init());
        if (storedLanguage) {
            test::await(preferences.setString(SpKeys::language(), *storedLanguage));
        }
        test::await(repo.init());
    }

    test::TempPrefix prefix;
    SpUtil preferences;
    StringLocale stringLocale{preferences};
    LanguageRegionRepo repo{stringLocale};
};

// Shortcut for the static parser used by the first test.
Locale parse(const char *name) {
    return LanguageRegionRepo::localeFromString(QString::fromUtf8(name));
}

TEST(LanguageRegionRepoTest, LocaleNamesSplitIntoTheirParts) {
    struct Case {
        const char *name;
        const char *language;
        std::optional<const char *> script;
        const char *country;
    };
    // Worked cases: "en_US.UTF-8" drops the encoding after the dot, and a name with no country
    // gets US. "zh-CN" has no underscore, so the whole name, lowercased, becomes the language.
    // "pt_br" has its country uppercased. In "sr_Latn_RS.UTF-8@latin" the middle part is kept as
    // the script.
    const Case cases[] = {
        {"en_US.UTF-8", "en", std::nullopt, "US"},
        {"zh_Hans_CN", "zh", "Hans", "CN"},
        {"de", "de", std::nullopt, "US"},
        {"zh-CN", "zh-cn", std::nullopt, "US"},
        {"pt_br.utf8", "pt", std::nullopt, "BR"},
        {"JA_JP", "ja", std::nullopt, "JP"},
        {"C", "c", std::nullopt, "US"},
        {"sr_Latn_RS.UTF-8@latin", "sr", "Latn", "RS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Locale locale = parse(c.name);
        EXPECT_EQ(locale.languageCode(), QString::fromUtf8(c.language));
        EXPECT_EQ(locale.scriptCode(), c.script ? std::optional(QString::fromUtf8(*c.script)) : std::nullopt);
        EXPECT_EQ(locale.countryCode(), QString::fromUtf8(c.country));
    }
}

TEST(LanguageRegionRepoTest, SystemLocaleResolvesToOneOfTheSeven) {
    struct Case {
        const char *lcAll;
        const char *lcMessages;
        const char *lang;
        const char *start; // appLocale after start-up: the system locale itself
        const char *resolved;
    };
    // An empty variable counts as unset, so LC_ALL wins over LC_MESSAGES, which wins over LANG
    // (last two rows). start is the parsed system locale and resolved is where it maps. A
    // supported language goes to its one region whatever the country, as de_AT goes to de_DE. Any
    // zh goes to zh_CN. "iw" is read as he. A language outside the set, such as pt, he, "zh-cn" or
    // c, falls back to en_US.
    const Case cases[] = {
        {"", "", "ja_JP.UTF-8", "ja_JP", "ja_JP"},
        {"", "", "pt_BR.UTF-8", "pt_BR", "en_US"},
        {"", "", "de_AT.UTF-8", "de_AT", "de_DE"},
        {"", "", "zh_TW.UTF-8", "zh_TW", "zh_CN"},
        {"", "", "zh_Hans_CN.UTF-8", "zh_Hans_CN", "zh_CN"},
        {"", "", "zh-CN", "zh-cn_US", "en_US"},
        {"", "", "fr", "fr_US", "fr_FR"},
        {"", "", "es_MX.UTF-8", "es_MX", "es_ES"},
        {"", "", "ko_KR.eucKR", "ko_KR", "ko_KR"},
        {"", "", "en_GB.UTF-8", "en_GB", "en_US"},
        {"", "", "iw_IL.UTF-8", "he_IL", "en_US"},
        {"", "", "C.UTF-8", "c.utf-8_US", "en_US"},
        {"", "", "", "c_US", "en_US"},
        {"ko_KR.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "ko_KR", "ko_KR"},
        {"", "es_ES.UTF-8", "de_DE.UTF-8", "es_ES", "es_ES"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("LC_ALL=%1 LC_MESSAGES=%2 LANG=%3")
                         .arg(c.lcAll, c.lcMessages, c.lang)
                         .toStdString());
        test::ScopedEnv env;
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        env.set("LANG", c.lang);
        LocaleFixture fixture;
        EXPECT_EQ(fixture.repo.appLocale().toString(), QString::fromUtf8(c.start));
        // Called without an argument, refreshAndResoluteLocale resolves the system locale and also
        // replaces appLocale, as the next line checks.
        EXPECT_EQ(fixture.repo.refreshAndResoluteLocale().toString(), QString::fromUtf8(c.resolved));
        EXPECT_EQ(fixture.repo.appLocale().toString(), QString::fromUtf8(c.resolved));
    }
}

TEST(LanguageRegionRepoTest, RequestedLocalesIgnoreScriptAndCountry) {
    struct Case {
        Locale requested;
        const char *resolved;
    };
    // Only the language decides the result. zh with any script or country gives zh_CN, and fr_CA
    // gives fr_FR. An unsupported language, "C" or an empty Locale gives en_US.
    const Case cases[] = {
        {Locale(QStringLiteral("de"), QStringLiteral("AT")), "de_DE"},
        {Locale(QStringLiteral("zh"), QStringLiteral("TW")), "zh_CN"},
        {Locale::fromSubtags(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")), "zh_CN"},
        {Locale(QStringLiteral("zh")), "zh_CN"},
        {Locale(QStringLiteral("pt"), QStringLiteral("BR")), "en_US"},
        {Locale(QStringLiteral("en"), QStringLiteral("GB")), "en_US"},
        {Locale(QStringLiteral("fr"), QStringLiteral("CA")), "fr_FR"},
        {Locale(QStringLiteral("ja")), "ja_JP"},
        {Locale(QStringLiteral("ko"), QStringLiteral("KP")), "ko_KR"},
        {Locale(QStringLiteral("es"), QStringLiteral("AR")), "es_ES"},
        {Locale(QStringLiteral("he"), QStringLiteral("IL")), "en_US"},
        {Locale(QStringLiteral("C")), "en_US"},
        {Locale(), "en_US"},
    };
    // One fixture serves every case, so each resolution starts from the state the previous case
    // left; none of the expected results depend on that state.
    LocaleFixture fixture;
    for (const Case &c : cases) {
        EXPECT_EQ(fixture.repo.refreshAndResoluteLocale(c.requested).toString(),
                  QString::fromUtf8(c.resolved))
            << c.requested.toString().toStdString();
    }
}

TEST(LanguageRegionRepoTest, LanguageChangeIsSignalledOncePerChange) {
    test::ScopedEnv env;
    env.unset("LC_ALL");
    env.unset("LC_MESSAGES");
    env.set("LANG", "pt_BR.UTF-8");
    LocaleFixture fixture;
    QSignalSpy changes(&fixture.repo, &LanguageRegionRepo::languageChanged);

    // The count rises only when the resolved locale differs from the current appLocale. The first
    // step moves from pt_BR to en_US. en_GB also resolves to en_US, so the count stays at 1. ja_JP
    // and then en_US each add one.
    const QList<std::pair<Locale, int>> steps = {
        {Locale(QStringLiteral("pt"), QStringLiteral("BR")), 1}, // pt_BR at start, en_US resolved: a change
        {Locale(QStringLiteral("pt"), QStringLiteral("BR")), 1}, // the same again
        {Locale(QStringLiteral("en"), QStringLiteral("GB")), 1}, // another request, the same resolution
        {Locale(QStringLiteral("ja"), QStringLiteral("JP")), 2},
        {Locale(QStringLiteral("ja"), QStringLiteral("JP")), 2},
        {Locale(QStringLiteral("en"), QStringLiteral("US")), 3},
    };
    for (const auto &[requested, expected] : steps) {
        fixture.repo.refreshAndResoluteLocale(requested);
        EXPECT_EQ(changes.count(), expected) << requested.toString().toStdString();
    }
}

TEST(LanguageRegionRepoTest, StoredSettingChoosesTheLocale) {
    struct Case {
        std::optional<QString> stored;
        SettingsLanguage language;
        std::optional<const char *> locale;
    };
    // An absent, "system" or unknown stored text means languageAuto with no locale, so the start
    // locale comes from LANG, ko_KR. A known value becomes the start locale itself, so zh_TW stays
    // zh_TW even though resolution would give zh_CN.
    const Case cases[] = {
        {std::nullopt, SettingsLanguage::languageAuto, std::nullopt},
        {QStringLiteral("system"), SettingsLanguage::languageAuto, std::nullopt},
        {QStringLiteral("no such language"), SettingsLanguage::languageAuto, std::nullopt},
        {QStringLiteral("ja_JP"), SettingsLanguage::languageJA, "ja_JP"},
        {QStringLiteral("zh_TW"), SettingsLanguage::languageTW, "zh_TW"},
        {QStringLiteral("de_DE"), SettingsLanguage::languageDE, "de_DE"},
    };
    test::ScopedEnv env;
    env.unset("LC_ALL");
    env.unset("LC_MESSAGES");
    env.set("LANG", "ko_KR.UTF-8");
    // Each case builds its own fixture, so its preferences hold only that case's stored value.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(none)")).toStdString());
        LocaleFixture fixture(c.stored);
        EXPECT_TRUE(fixture.stringLocale.ready());
        EXPECT_EQ(fixture.stringLocale.settingsLanguage(), c.language);
        ASSERT_EQ(fixture.stringLocale.locale().has_value(), c.locale.has_value());
        const QString start = c.locale ? QString::fromUtf8(*c.locale) : QStringLiteral("ko_KR");
        EXPECT_EQ(fixture.repo.appLocale().toString(), start);
    }
}

// The stored zh_TW starts the app in zh_TW. applyPlatformLocale resolves it to zh_CN and makes
// that the current message lookup, so S::current() returns the zh_CN entry evaluated with no
// arguments.
TEST(LanguageRegionRepoTest, PlatformLocaleMakesTheTextsOfTheResolvedLocaleCurrent) {
    LocaleFixture fixture(QStringLiteral("zh_TW"));
    EXPECT_EQ(fixture.repo.applyPlatformLocale().toString(), QStringLiteral("zh_CN"));
    EXPECT_EQ(intl::currentLocaleName(), QStringLiteral("zh_CN"));
    EXPECT_EQ(
        S::current().str_update_center(),
        intl::findExact(QStringLiteral("zh_CN"))->entry(QStringLiteral("str_update_center"))->evaluate({}));
    // Message lookup is global state; resetting it keeps zh_CN texts out of the tests that follow.
    intl::resetMessageLookupForTest();
}

TEST(LanguageRegionRepoTest, APlatformLocaleChangeResolvesAgainOnceTheRootRuns) {
    test::TempLogFolder logs;
    LocaleFixture fixture;
    // Before applyPlatformLocale, a LocaleChange event sent to the application logs no
    // refreshLocale line. After it, the same event brings the count of those lines in today's main
    // log to 2.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(logs.todayLines("main").filter("refreshLocale").size(), 0);
    fixture.repo.applyPlatformLocale();
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(logs.todayLines("main").filter("refreshLocale").size(), 2);
    intl::resetMessageLookupForTest();
}

} // namespace
} // namespace stelo
