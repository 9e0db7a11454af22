#include "ui/mvvm/base_view_model.h"

namespace stelo {

BaseViewModel::BaseViewModel(QObject *parent)
    : QObject(parent) {}

void BaseViewModel::changeState(PageState::Value state) {
    if (state == m_pageState) {
        return;
    }
    m_pageState = state;
    emit pageStateChanged();
}

void BaseViewModel::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    onDispose();
}

} // namespace stelo
