/*
 * Checks that the consent dialog's two agreement rows put the document link exactly where each
 * catalog's template puts `{document}`. It also checks that every language load tells the dialog
 * to refresh its sentences. The reference text comes from the catalog file itself, not from the
 * accessors. So a wrong split in `AgreementState` shows up as a mismatch with the raw template. A
 * second test pins how `splitAtArgument` treats a text that ignores its argument.
 */
#include "l10n/intl_lookup.h"
#include "l10n/s.h"
#include "l10n/s_load_notifier.h"
#include "l10n/text_around_argument.h"
#include "manager/locale/locale.h"
#include "ui/dialog/agreement_state.h"

#include "support/catalog_file.h"
#include "support/qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelo {
namespace {

class ConsentSentenceTest : public ::testing::Test {
protected:
    // The message lookup is process-wide, so each test starts and ends with no registered catalog.
    void SetUp() override { intl::resetMessageLookupForTest(); }
    void TearDown() override { intl::resetMessageLookupForTest(); }
};

// The row as the dialog lays it out: the text before the link, the link, the text after it.
QString shownRow(const QStringList &sentence, const QString &link) {
    // `QStringList::value` returns an empty string for a missing index, so a one-part sentence is
    // shown with nothing after the link.
    return sentence.value(0) + link + sentence.value(1);
}

TEST_F(ConsentSentenceTest, TheLinkStandsWhereEachCatalogPutsTheDocument) {
    // English comes first, then every translated catalog, then a locale whose texts must equal the
    // English file.
    std::vector<std::pair<Locale, QString>> languages{
        {Locale(QStringLiteral("en"), QStringLiteral("US")), QStringLiteral("en")}};
    languages.insert(languages.end(), test::translatedCatalogs().begin(), test::translatedCatalogs().end());
    // No catalog: the English texts.
    languages.emplace_back(Locale(QStringLiteral("pt"), QStringLiteral("BR")), QStringLiteral("en"));
    // The spy is made before the first load so that every load's signal is counted.
    QSignalSpy changed(&AgreementState::instance(), &AgreementState::sentencesChanged);
    for (const auto &[locale, catalogName] : languages) {
        const S &s = S::load(locale);
        // The sentences are read after `S::load`, so they must already reflect the new language
        // when `load` returns.
        const struct {
            QString templateKey;
            QString documentName;
            QStringList sentence;
        } rows[] = {
            {QStringLiteral("str_agree_read_user_agreement"), s.str_user_agreement(),
             AgreementState::userAgreementSentence()},
            {QStringLiteral("str_agree_read_privacy_policy"), s.str_privacy_policy(),
             AgreementState::privacySentence()},
        };
        for (const auto &row : rows) {
            const QString link = QStringLiteral("《") + row.documentName + QStringLiteral("》");
            const QString expected = test::catalogFileText(catalogName, row.templateKey)
                                         .replace(QStringLiteral("{document}"), link);
            // This guards the expectation itself: a template without `{document}` would compare a
            // row that has no link.
            ASSERT_TRUE(expected.contains(link))
                << catalogName.toStdString() << " " << row.templateKey.toStdString();
            EXPECT_EQ(shownRow(row.sentence, link), expected)
                << catalogName.toStdString() << " " << row.templateKey.toStdString();
            // Doubled blanks would show a blank left on both sides of the split.
            EXPECT_FALSE(shownRow(row.sentence, link).contains(QStringLiteral("  ")))
                << catalogName.toStdString();
        }
    }
    // Each language change tells the dialog to read its sentences again.
    EXPECT_EQ(changed.count(), static_cast<int>(languages.size()));
}

TEST_F(ConsentSentenceTest, ATextWithoutItsArgumentIsAllBefore) {
    // The callable gets the argument and returns a text without it, so nothing marks a split point
    // and the whole text lands before it.
    const TextAroundArgument fixed = splitAtArgument([](const QString &) { return QStringLiteral("Fixed"); });
    EXPECT_EQ(fixed.before, QStringLiteral("Fixed"));
    EXPECT_EQ(fixed.after, QString());
}

} // namespace
} // namespace stelo
