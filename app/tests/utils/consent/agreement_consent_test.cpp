/*
 * Checks when the agreement consent dialog is needed, depending on the product edition and on an
 * acceptance stored by an earlier start. Also checks that work awaiting consent resumes on
 * acceptance, that accepting announces itself once and is persisted, and that an acceptance the
 * store cannot keep still counts for the current run.
 */
#include "utils/consent/agreement_consent.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/scoped_variant.h"
#include "support/temp_prefix.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// Reads the flag through a new preferences object, so it shows what reached storage rather than
// what one instance holds in memory.
bool storedInFile() {
    SpUtil fresh;
    test::await(fresh.init());
    return fresh.getBool(SpKeys::agreementAccepted());
}

TEST(AgreementConsentTest, TheEditionAndAnAcceptanceFromAnEarlierStartDecideWhetherConsentIsAskedAndAwaited) {
    const struct {
        const char *label;
        const char *product;
        bool stored;
        bool needsDialog;
    } cases[] = {
        {"full edition, first start", "stelo", false, true},
        {"full edition, accepted before", "stelo", true, false},
        {"lite edition", "steloLite", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const test::TempPrefix prefix;
        const test::ScopedVariant edition({"cn", "quorra", c.product, "production", "official"});
        SpUtil preferences;
        test::await(preferences.init());
        // The stored acceptance is written before AgreementConsent is constructed, because the
        // consent reads it at construction.
        test::await(preferences.setBool(SpKeys::agreementAccepted(), c.stored));
        AgreementConsent consent(preferences);
        EXPECT_EQ(consent.needsDialog(), c.needsDialog);
        EXPECT_EQ(consent.given(), !c.needsDialog);

        // What the backend's requests await: done at once unless the dialog is needed, else
        // done with the acceptance.
        bool passed = false;
        // The coroutine runs eagerly up to its first suspension, so when consent is already given
        // it completes here and passed is true at once.
        auto waiting = [](AgreementConsent *given, bool *done) -> QCoro::Task<> {
            co_await given->untilGiven();
            *done = true;
        }(&consent, &passed);
        EXPECT_EQ(passed, !c.needsDialog);
        // Accepting resumes the waiting coroutine, which sets passed in every case.
        consent.accept();
        EXPECT_TRUE(passed);
        test::await(std::move(waiting));
    }
}

TEST(AgreementConsentTest, AcceptingStoresConsentAndAnnouncesItOnce) {
    const test::TempPrefix prefix;
    const test::ScopedVariant full({"cn", "quorra", "stelo", "production", "official"});
    SpUtil preferences;
    test::await(preferences.init());
    AgreementConsent consent(preferences);
    QSignalSpy announced(&consent, &AgreementConsent::accepted);

    consent.accept();
    // A second acceptance must not announce again.
    consent.accept();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_TRUE(consent.given());
    EXPECT_FALSE(consent.needsDialog());
    // Polled, because the write to storage may finish after accept returns.
    EXPECT_TRUE(test::eventually(storedInFile));
}

TEST(AgreementConsentTest, AnAcceptanceTheStoreCannotKeepHoldsForThisRunOnly) {
    const test::TempPrefix prefix;
    const test::ScopedVariant full({"cn", "quorra", "stelo", "production", "official"});
    // This preferences object is never initialised, so nothing can be stored: the consent holds
    // for this run, but the dialog is still reported as needed.
    SpUtil closed;
    AgreementConsent consent(closed);
    QSignalSpy announced(&consent, &AgreementConsent::accepted);

    consent.accept();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_TRUE(consent.given());
    EXPECT_TRUE(consent.needsDialog());
    EXPECT_FALSE(storedInFile());
}

} // namespace
} // namespace stelo
