#include "utils/consent/agreement_consent.h"

#include "flavors/f.h"
#include "utils/async/owner_guard.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

namespace stelo {

AgreementConsent &AgreementConsent::getInstance() {
    static auto *instance = new AgreementConsent(SpUtil::getInstance());
    return *instance;
}

AgreementConsent::AgreementConsent(SpUtil &preferences)
    : m_preferences(preferences) {}

AgreementConsent::~AgreementConsent() {
    m_waiters.end();
}

bool AgreementConsent::needsDialog() const {
    return F::hasAgreementPrivacyPolicy() && !m_preferences.getBool(SpKeys::agreementAccepted());
}

bool AgreementConsent::given() const {
    return m_acceptedInThisRun || !needsDialog();
}

void AgreementConsent::accept() {
    runDetached(m_preferences.setBool(SpKeys::agreementAccepted(), true), QStringLiteral("AgreementDialog"));
    if (!m_acceptedInThisRun) {
        m_acceptedInThisRun = true;
        emit accepted();
        m_waiters.wakeAll();
    }
}

QCoro::Task<> AgreementConsent::untilGiven() {
    const OwnerGuard guard(this);
    // Before the preferences are read, consent kept from an earlier start looks absent.
    co_await m_preferences.waitForDataReady();
    guard.ensureAlive();
    if (!given()) {
        log.d(QStringLiteral("AgreementDialog"),
              QStringLiteral("request held until the agreement is accepted"));
    }
    while (!given()) {
        co_await m_waiters.wait();
        guard.ensureAlive();
        if (m_waiters.ended()) {
            throw OwnerGone{};
        }
    }
}

} // namespace stelo
