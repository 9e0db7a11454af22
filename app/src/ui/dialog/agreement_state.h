#pragma once

// Whether the user agreement and the privacy policy were accepted, for the first-run dialog
// (AgreementDialog.qml) and the pages that wait for it. `accepted` turns true once per run: at
// start when the edition has no such dialog or the acceptance is stored, else when the user
// accepts; the acceptance is stored under "_agreement_accepted".

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace stelo {

class AgreementState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Agreement)
    QML_SINGLETON
    Q_PROPERTY(bool accepted READ accepted NOTIFY acceptedChanged)
    // The consent sentences of the current language as [text before, text after] the document's
    // link, which stands where the template has its argument.
    Q_PROPERTY(QStringList userAgreementSentence READ userAgreementSentence NOTIFY sentencesChanged)
    Q_PROPERTY(QStringList privacySentence READ privacySentence NOTIFY sentencesChanged)

public:
    static AgreementState &instance();
    static AgreementState *create(QQmlEngine *, QJSEngine *);

    bool accepted() const { return m_accepted; }
    static QStringList userAgreementSentence();
    static QStringList privacySentence();
    // The edition shows the dialog and the stored preference is not true.
    Q_INVOKABLE static bool needsDialog();
    Q_INVOKABLE void markAccepted();
    // Gives the user's consent (stored, and announced to what waits for it) and marks it.
    Q_INVOKABLE void accept();
    // Back to not accepted, as at the start of a run (tests run several in one process).
    void reset() { m_accepted = false; }

signals:
    void acceptedChanged();
    void sentencesChanged();

private:
    AgreementState();

    bool m_accepted = false;
};

} // namespace stelo
