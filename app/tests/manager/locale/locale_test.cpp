/*
 * Checks the Locale value type and the SettingsLanguage helpers. Deprecated language and country
 * codes print in their current form. LocaleExt::equals compares language, country and script after
 * that replacement, and gives the same answer in both orders. Each stored settings text maps back
 * to its member, and any other text maps to languageAuto.
 */
#include "manager/locale/locale.h"
#include "manager/locale/settings_language.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Builds through fromSubtags. A null argument becomes std::nullopt, while an empty string is still
// passed as a value, as the "de", "" case uses.
Locale make(const char *language, const char *country = nullptr, const char *script = nullptr) {
    return Locale::fromSubtags(QString::fromUtf8(language),
                               script ? std::optional(QString::fromUtf8(script)) : std::nullopt,
                               country ? std::optional(QString::fromUtf8(country)) : std::nullopt);
}

TEST(LocaleTest, DeprecatedCodesReadInTheirCurrentForm) {
    struct Case {
        Locale locale;
        const char *text;
    };
    // Codes that are not deprecated pass through unchanged, even the malformed "zh-cn". An empty
    // country prints with no underscore ("de"), and a script sits between language and country.
    const Case cases[] = {
        {make("in", "ID"), "id_ID"}, {make("iw", "IL"), "he_IL"}, {make("ji"), "yi"},
        {make("jw", "ID"), "jv_ID"}, {make("mo", "MD"), "ro_MD"}, {make("de", "DD"), "de_DE"},
        {make("my", "BU"), "my_MM"}, {make("fr", "FX"), "fr_FR"}, {make("pt", "TP"), "pt_TL"},
        {make("ar", "YD"), "ar_YE"}, {make("fr", "ZR"), "fr_CD"}, {make("zh", "CN", "Hans"), "zh_Hans_CN"},
        {make("de", ""), "de"},      {make("en", "US"), "en_US"}, {make("zh-cn", "US"), "zh-cn_US"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.locale.toString(), QString::fromUtf8(c.text));
    }
}

TEST(LocaleTest, EqualsComparesCurrentLanguageCountryAndScript) {
    struct Case {
        Locale a;
        Locale b;
        bool equal;
    };
    // A missing country or script makes two locales unequal even when everything else matches. A
    // default Locale does not equal en_US.
    const Case cases[] = {
        {make("in", "ID"), make("id", "ID"), true},
        {make("iw"), make("he"), true},
        {make("de", "DD"), make("de", "DE"), true},
        {make("en", "US"), make("en", "US"), true},
        {make("en", "US"), make("en", "GB"), false},
        {make("en"), make("en", "US"), false},
        {make("zh", "CN", "Hans"), make("zh", "CN"), false},
        {make("zh", "CN", "Hans"), make("zh", "CN", "Hans"), true},
        {Locale(), make("en", "US"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.a.toString() + QStringLiteral(" vs ") + c.b.toString()).toStdString());
        // Both argument orders are checked, so the comparison must be symmetric.
        EXPECT_EQ(LocaleExt::equals(c.a, c.b), c.equal);
        EXPECT_EQ(LocaleExt::equals(c.b, c.a), c.equal);
    }
}

TEST(SettingsLanguageTest, StoredTextsFindTheirMemberAndAnythingElseFollowsTheSystem) {
    // Every member round-trips through its stored text.
    for (const SettingsLanguage language : SettingsLanguageExt::values()) {
        EXPECT_EQ(SettingsLanguageExt::byValue(SettingsLanguageExt::value(language)), language);
    }
    EXPECT_EQ(SettingsLanguageExt::value(SettingsLanguage::languageAuto), QStringLiteral("system"));
    EXPECT_FALSE(SettingsLanguageExt::locale(SettingsLanguage::languageAuto).has_value());
    // Matching is exact: a different case, a leading space or a bare language code all fall back
    // to languageAuto.
    for (const char *other : {"", "klingon", "System", "ja", " ja_JP"}) {
        EXPECT_EQ(SettingsLanguageExt::byValue(QString::fromUtf8(other)), SettingsLanguage::languageAuto)
            << other;
    }
    EXPECT_EQ(SettingsLanguageExt::locale(SettingsLanguage::languageTW)->toString(), QStringLiteral("zh_TW"));
}

} // namespace
} // namespace stelo
