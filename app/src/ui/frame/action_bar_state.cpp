#include "ui/frame/action_bar_state.h"

#include "dimension/dimension.h"
#include "manager/ota/stelo_ota.h"
#include "ui/dialog/agreement_state.h"
#include "ui/ota/ota_center.h"

namespace stelo {

ActionBarState::ActionBarState(QObject *parent)
    : QObject(parent) {}

OtaAutoOpen ActionBarState::decide(const OtaAutoOpenInput &input) {
    if (!input.accepted || !input.fullEdition) {
        return OtaAutoOpen::nothing;
    }
    if (input.type == OtaUpdateType::force) {
        if (!input.dialogOpen) {
            return OtaAutoOpen::openForced;
        }
        return input.openDialogForced ? OtaAutoOpen::nothing : OtaAutoOpen::makeForced;
    }
    if (input.type == OtaUpdateType::normal && !input.shownBefore && !input.dialogOpen) {
        return OtaAutoOpen::openNormal;
    }
    return OtaAutoOpen::nothing;
}

ActionBarState::Answer ActionBarState::evaluate(bool dialogOpen, bool openDialogForced) {
    OtaAutoOpenInput input;
    input.accepted = AgreementState::instance().accepted();
    input.type = OtaCenter::instance().manager().otaType();
    input.fullEdition = Dimension::getInstance().isFull();
    input.shownBefore = m_otaDialogShown;
    input.dialogOpen = dialogOpen;
    input.openDialogForced = openDialogForced;
    const OtaAutoOpen decision = decide(input);
    if (decision != OtaAutoOpen::nothing && !m_otaDialogShown) {
        m_otaDialogShown = true;
        emit otaDialogShownChanged();
    }
    return static_cast<Answer>(decision);
}

} // namespace stelo
