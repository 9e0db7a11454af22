#pragma once

// When the title bar opens the update centre by itself: only after the agreement was accepted,
// only in the full edition, for every announcement of a forced update and once per bar for an
// ordinary one. The bar has one update centre: an open one is never stacked on; a forced update
// turns an open ordinary one into a forced one instead.

#include "manager/ota/ota_item.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

enum class OtaAutoOpen { nothing, openNormal, openForced, makeForced };

struct OtaAutoOpenInput {
    bool accepted = false;
    OtaUpdateType type = OtaUpdateType::none;
    bool fullEdition = true;
    bool shownBefore = false;
    bool dialogOpen = false;
    bool openDialogForced = false;
};

class ActionBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool otaDialogShown READ otaDialogShown NOTIFY otaDialogShownChanged)

public:
    // What the QML side does with the answer of `evaluate`.
    enum Answer { Nothing, OpenNormal, OpenForced, MakeForced };
    Q_ENUM(Answer)

    explicit ActionBarState(QObject *parent = nullptr);

    static OtaAutoOpen decide(const OtaAutoOpenInput &input);

    bool otaDialogShown() const { return m_otaDialogShown; }
    // The rule against the agreement, the update manager and the edition now; marks the bar as
    // having shown the dialog when it opens one.
    Q_INVOKABLE stelo::ActionBarState::Answer evaluate(bool dialogOpen, bool openDialogForced);

signals:
    void otaDialogShownChanged();

private:
    bool m_otaDialogShown = false;
};

} // namespace stelo
