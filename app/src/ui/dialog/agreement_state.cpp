#include "ui/dialog/agreement_state.h"

#include "flavors/f.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include <QJSEngine>

namespace stelo {

AgreementState &AgreementState::instance() {
    static AgreementState state;
    return state;
}

AgreementState *AgreementState::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool AgreementState::needsDialog() {
    return F::hasAgreementPrivacyPolicy() && !SpUtil::getInstance().getBool(SpKeys::agreementAccepted());
}

void AgreementState::markAccepted() {
    if (!m_accepted) {
        m_accepted = true;
        emit acceptedChanged();
    }
}

void AgreementState::accept() {
    log.d(QStringLiteral("AgreementDialog"), "accepted");
    runDetached(SpUtil::getInstance().setBool(SpKeys::agreementAccepted(), true),
                QStringLiteral("AgreementDialog"));
    markAccepted();
}

} // namespace stelo
