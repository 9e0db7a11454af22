/*
 * Decides which state a page shows, from its view model's page state and its own AnimState's
 * completion. Both sources feed update, which emits shownStateChanged only when the result
 * changes. Until place() runs, which componentComplete triggers, update does nothing; place then
 * marks the anim state complete and makes the first build. On destruction the object disposes the
 * view model it still holds.
 */
#include "ui/mvvm/single_view_model_state.h"

#include "utils/log/fe_log.h"

namespace stelo {

SingleViewModelState::SingleViewModelState(QObject *parent)
    : QObject(parent) {
    // A change of completion can turn a held-back `loading` into `normal`.
    connect(&m_animState, &AnimState::completeChanged, this, &SingleViewModelState::update);
}

SingleViewModelState::~SingleViewModelState() {
    // The QPointer is null here if the view model was already destroyed, so disposal is skipped.
    if (m_viewModel != nullptr) {
        m_viewModel->dispose();
    }
}

PageState::Value SingleViewModelState::effectiveState(PageState::Value pageState, bool complete) {
    // For example, normal with complete false gives loading; error with complete false stays
    // error.
    return pageState == PageState::normal && !complete ? PageState::loading : pageState;
}

void SingleViewModelState::setViewModel(BaseViewModel *viewModel) {
    if (viewModel == m_viewModel) {
        return;
    }
    if (m_viewModel != nullptr) {
        // Drops every connection from the old model to this object, so its later page-state
        // changes no longer trigger update.
        disconnect(m_viewModel, nullptr, this, nullptr);
    }
    m_viewModel = viewModel;
    if (m_viewModel != nullptr) {
        connect(m_viewModel, &BaseViewModel::pageStateChanged, this, &SingleViewModelState::update);
    }
    emit viewModelChanged();
    // A null model shows notInit.
    update();
}

void SingleViewModelState::setPageName(const QString &name) {
    if (name != m_pageName) {
        m_pageName = name;
        emit pageNameChanged();
    }
}

void SingleViewModelState::place() {
    m_placed = true;
    m_animState.setComplete(true);
    update();
}

void SingleViewModelState::update() {
    // Nothing is built before the page is in the window.
    if (!m_placed) {
        return;
    }
    const PageState::Value pageState = m_viewModel != nullptr ? m_viewModel->pageState() : PageState::notInit;
    const PageState::Value shown = effectiveState(pageState, m_animState.complete());
    // m_built makes the first placed update always emit, even when the result equals the initial
    // notInit.
    if (m_built && shown == m_shown) {
        return;
    }
    m_built = true;
    m_shown = shown;
    log.d(m_pageName, QStringLiteral("build pageState ") + PageState::name(shown));
    emit shownStateChanged();
}

} // namespace stelo
