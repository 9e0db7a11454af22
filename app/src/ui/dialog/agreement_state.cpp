#include "ui/dialog/agreement_state.h"

#include "l10n/s.h"
#include "l10n/s_load_notifier.h"
#include "l10n/text_around_argument.h"
#include "utils/consent/agreement_consent.h"
#include "utils/log/fe_log.h"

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
    return AgreementConsent::getInstance().needsDialog();
}

void AgreementState::markAccepted() {
    if (!m_accepted) {
        m_accepted = true;
        emit acceptedChanged();
    }
}

void AgreementState::accept() {
    log.d(QStringLiteral("AgreementDialog"), "accepted");
    AgreementConsent::getInstance().accept();
    markAccepted();
}

} // namespace stelo
