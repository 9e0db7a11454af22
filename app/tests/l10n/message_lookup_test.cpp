/*
 * Tests the process-wide message lookup: how locale names are canonicalized and reduced to a
 * language, which names reach which catalog, and what `message` returns when no catalog or entry
 * matches. `initializeMessages` registers a catalog found for a name, and `setCurrentLocaleName`
 * chooses the locale that `message` reads. `message` returns the catalog text or, failing that,
 * the default it was given. Because registration survives between calls, the tests reset the
 * lookup around each test and, where needed, before each case.
 */
#include "l10n/intl_lookup.h"
#include "l10n/locale_names.h"
#include "l10n/messages_all.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

namespace stelo::intl {
namespace {

// The lookup is process-wide: every test starts from the state of a fresh process.
class MessageLookupTest : public ::testing::Test {
protected:
    void SetUp() override { resetMessageLookupForTest(); }
    void TearDown() override { resetMessageLookupForTest(); }
};

// A plain test, without the reset fixture, because both functions only transform strings.
TEST(LocaleNamesTest, CanonicalFormAndLanguagePart) {
    struct Case {
        const char *name;
        const char *canonical;
        const char *language;
    };
    // Hyphens become underscores and a two-letter region is upper-cased ("zh-cn" gives "zh_CN").
    // Script forms, one-letter parts and names without a separator are kept as given.
    const Case cases[] = {
        {"zh-cn", "zh_CN", "zh"},
        {"de_at", "de_AT", "de"},
        {"zh_Hant_TW", "zh_Hant_TW", "zh"},
        {"en-GB", "en_GB", "en"},
        {"en_US", "en_US", "en"},
        {"ast-es", "ast_ES", "ast"},
        {"zh", "zh", "zh"},
        {"EN", "EN", "en"},
        {"Hans", "Hans", "Hans"},
        {"en_u", "en_u", "en"},
        {"english", "english", "english"},
        {"", "", ""},
        {"zh_Hans_CN", "zh_Hans_CN", "zh"},
        {"x", "x", "x"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(canonicalizedLocale(QString::fromUtf8(c.name)), QString::fromUtf8(c.canonical)) << c.name;
        EXPECT_EQ(shortLocale(QString::fromUtf8(c.name)), QString::fromUtf8(c.language)) << c.name;
    }
}

// Only `zh_CN` has a Chinese catalog. Plain `zh`, other regions and a script form reach nothing,
// while other languages fall back to their language catalog ("de_DE" reaches "de").
TEST_F(MessageLookupTest, NamesReachTheirCatalogs) {
    struct Case {
        const char *name;
        std::optional<const char *> catalog; // the catalog the name reaches, by its locale name
    };
    const Case cases[] = {
        {"en_US", "en"},
        {"de_DE", "de"},
        {"fr_CA", "fr"},
        {"en-GB", "en"},
        {"es_ES", "es"},
        {"ja_JP", "ja"},
        {"ko_KR", "ko"},
        {"de", "de"},
        {"zh_CN", "zh_CN"},
        {"zh-CN", "zh_CN"},
        {"zh_cn", "zh_CN"},
        {"zh", std::nullopt},
        {"zh_TW", std::nullopt},
        {"zh_HK", std::nullopt},
        {"zh_Hans_CN", std::nullopt},
        {"pt_BR", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset runs per case because a name registered by an earlier case would change the
        // answer.
        resetMessageLookupForTest();
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(initializeMessages(name), c.catalog.has_value());
        if (!c.catalog) {
            EXPECT_EQ(messageLookup(), nullptr) << "a name without a catalog changes nothing";
            continue;
        }
        const QString expected = QString::fromUtf8(*c.catalog);
        ASSERT_NE(messageLookup(), nullptr);
        // `catalogFor` takes the requested name, while `hasLocale` takes the catalog's own name.
        ASSERT_NE(messageLookup()->catalogFor(name), nullptr);
        EXPECT_EQ(messageLookup()->catalogFor(name)->localeName(), expected);
        EXPECT_TRUE(messageLookup()->hasLocale(expected));
        // Requests in the name reach the catalog too.
        setCurrentLocaleName(canonicalizedLocale(name));
        // Evaluating the catalog entry directly gives the text `message` must return once the
        // current locale is the canonical requested name.
        EXPECT_EQ(message(QStringLiteral("default"), QStringLiteral("str_update_center")),
                  findExact(expected)->entry(QStringLiteral("str_update_center"))->evaluate({}));
    }
}

TEST_F(MessageLookupTest, BeforeAnyCatalogEveryRequestGetsItsDefault) {
    EXPECT_EQ(messageLookup(), nullptr);
    // With nothing initialized the current locale is `en_US` and every request returns its
    // default.
    EXPECT_EQ(currentLocaleName(), QStringLiteral("en_US"));
    EXPECT_EQ(message(QStringLiteral("Update Center?"), QStringLiteral("str_update_center")),
              QStringLiteral("Update Center?"));
    // A failed initialization leaves the lookup absent rather than creating an empty one.
    EXPECT_FALSE(initializeMessages(QStringLiteral("zh_TW")));
    EXPECT_EQ(messageLookup(), nullptr);
}

TEST_F(MessageLookupTest, RegistrationIsOncePerNameAndCatalogsStay) {
    ASSERT_TRUE(initializeMessages(QStringLiteral("de_DE")));
    const MessageLookup *german = messageLookup()->catalogFor(QStringLiteral("de_DE"));
    ASSERT_TRUE(initializeMessages(QStringLiteral("de_DE")));
    ASSERT_TRUE(initializeMessages(QStringLiteral("ja_JP")));
    ASSERT_TRUE(initializeMessages(QStringLiteral("de_DE")));
    // Repeated initialization keeps the first catalog object, so pointers taken earlier stay
    // valid.
    EXPECT_EQ(messageLookup()->catalogFor(QStringLiteral("de_DE")), german);
    // The registered catalogs are the same objects that `findExact` returns.
    EXPECT_EQ(messageLookup()->catalogFor(QStringLiteral("ja")), findExact(QStringLiteral("ja")));
    EXPECT_FALSE(messageLookup()->hasLocale(QStringLiteral("de_DE"))) << "stored under the found name only";
}

TEST_F(MessageLookupTest, MissingCatalogOrEntryGivesTheDefault) {
    ASSERT_TRUE(initializeMessages(QStringLiteral("zh_CN")));
    struct Case {
        const char *current;
        const char *key;
        bool fromCatalog;
    };
    // Lookup uses only registered catalogs under the current name, with no fallback between
    // Chinese variants. German has a catalog but fails here because it was never initialized.
    const Case cases[] = {
        {"zh_CN", "str_update_center", true},  {"zh_CN", "str_no_such_key", false},
        {"zh_TW", "str_update_center", false}, {"zh", "str_update_center", false},
        {"de_DE", "str_update_center", false}, // German was never registered
    };
    for (const Case &c : cases) {
        setCurrentLocaleName(QString::fromUtf8(c.current));
        const QString answer = message(QStringLiteral("fallback"), QString::fromUtf8(c.key));
        EXPECT_EQ(answer != QStringLiteral("fallback"), c.fromCatalog) << c.current << " " << c.key;
    }
}

TEST_F(MessageLookupTest, TemplatesTakeTheirArgumentAndIntlEndIsEmpty) {
    ASSERT_TRUE(initializeMessages(QStringLiteral("ko_KR")));
    setCurrentLocaleName(QStringLiteral("ko_KR"));
    // The single argument fills the template's placeholder in the Korean word order.
    EXPECT_EQ(message(QStringLiteral("Welcome to Stelo"), QStringLiteral("str_welcome_use"),
                      {QStringLiteral("Stelo")}),
              QStringLiteral("Stelo에 오신 것을 환영합니다"));
    EXPECT_EQ(message(QStringLiteral("x"), QStringLiteral("intl_end")), QString());
    // An empty key asks for the default text as key.
    EXPECT_EQ(message(QStringLiteral("str_update"), QString()), QStringLiteral("업데이트"));
}

} // namespace
} // namespace stelo::intl
