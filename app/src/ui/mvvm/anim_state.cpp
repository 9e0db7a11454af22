#include "ui/mvvm/anim_state.h"

#include "utils/log/fe_log.h"

namespace stelo {

AnimState::AnimState(QObject *parent)
    : QObject(parent) {}

void AnimState::setComplete(bool value) {
    log.d(QStringLiteral("AnimState"),
          value ? QStringLiteral("complete true") : QStringLiteral("complete false"));
    if (value != m_complete) {
        m_complete = value;
        emit completeChanged();
    }
}

} // namespace stelo
