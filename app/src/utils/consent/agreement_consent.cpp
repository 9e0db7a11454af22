#include "utils/consent/agreement_consent.h"

#include "flavors/f.h"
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
    }
}

} // namespace stelo
