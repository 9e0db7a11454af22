#pragma once

// The user's consent to the user agreement and the privacy policy. The full edition asks for it on
// its first start and keeps it in the preferences; the lite edition never asks. Device data leaves
// the machine only with consent, so whatever sends it checks given() and waits for accepted(), or
// awaits untilGiven().

#include "utils/async/suspended_waiters.h"

#include <QCoroTask>
#include <QObject>

namespace stelo {

class SpUtil;

class AgreementConsent : public QObject {
    Q_OBJECT

public:
    static AgreementConsent &getInstance();
    // Over the given preferences, which must outlive it; the application uses getInstance().
    explicit AgreementConsent(SpUtil &preferences);
    // Ends the waits of untilGiven().
    ~AgreementConsent() override;

    // The edition asks for consent and the preferences keep none from an earlier start.
    bool needsDialog() const;
    // The edition does not ask, consent was kept from an earlier start, or given in this run.
    bool given() const;
    // The user accepted: stored (not awaited) each time, announced the first time. A store that
    // cannot keep it still leaves consent given for this run; the dialog comes again next start.
    void accept();
    // Completes once consent is given: once the preferences are read when the edition does not ask
    // or consent was kept from an earlier start, else when the user accepts. Throws OwnerGone when
    // this object or its preferences go first.
    QCoro::Task<> untilGiven();

signals:
    void accepted();

private:
    SpUtil &m_preferences;
    bool m_acceptedInThisRun = false;
    SuspendedWaiters m_waiters;
};

} // namespace stelo
