#include "ui/dialog/agreement_state.h"

#include "flavors/f.h"
#include "l10n/s.h"
#include "l10n/s_load_notifier.h"
#include "l10n/text_around_argument.h"
#include "utils/async/run_detached.h"
#include "utils/log/fe_log.h"
#include "utils/sp/sp_keys.h"
#include "utils/sp/sp_util.h"

#include <QJSEngine>

namespace stelo {

namespace {

QStringList sentenceOf(QString (S::*text)(const QString &) const) {
    const TextAroundArgument parts =
        splitAtArgument([text](const QString &argument) { return (S::current().*text)(argument); });
    return {parts.before, parts.after};
}

} // namespace

AgreementState::AgreementState() {
    connect(&SLoadNotifier::instance(), &SLoadNotifier::loaded, this, &AgreementState::sentencesChanged);
}

AgreementState &AgreementState::instance() {
    static AgreementState state;
    return state;
}

AgreementState *AgreementState::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

QStringList AgreementState::userAgreementSentence() {
    return sentenceOf(&S::str_agree_read_user_agreement);
}

QStringList AgreementState::privacySentence() {
    return sentenceOf(&S::str_agree_read_privacy_policy);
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
