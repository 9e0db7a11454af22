#pragma once

// The state half of a page: it owns the page's AnimState, watches the view model and decides
// which view the page shows. BasePageState.qml puts the page's builders behind it.
//
// The shown state is the view model's, except that `normal` is held back as `loading` until the
// page has been placed in the window. It changes (and the page rebuilds) only when that result
// changes; other view-model changes are for the parts of the page that show them.

#include "ui/mvvm/anim_state.h"
#include "ui/mvvm/base_view_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class SingleViewModelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(stelo::BaseViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(stelo::AnimState *animState READ animState CONSTANT)
    Q_PROPERTY(QString pageName READ pageName WRITE setPageName NOTIFY pageNameChanged)
    Q_PROPERTY(stelo::PageState::Value shownState READ shownState NOTIFY shownStateChanged)

public:
    explicit SingleViewModelState(QObject *parent = nullptr);
    ~SingleViewModelState() override;

    static PageState::Value effectiveState(PageState::Value pageState, bool complete);

    BaseViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(BaseViewModel *viewModel);
    AnimState *animState() { return &m_animState; }
    // The log tag of the page ("_GamePageState").
    QString pageName() const { return m_pageName; }
    void setPageName(const QString &name);
    PageState::Value shownState() const { return m_shown; }

    // The page is in the window: builds start, and `normal` is shown as such.
    void place();

    void classBegin() override {}
    void componentComplete() override { place(); }

signals:
    void viewModelChanged();
    void pageNameChanged();
    void shownStateChanged();

private:
    void update();

    QPointer<BaseViewModel> m_viewModel;
    AnimState m_animState;
    QString m_pageName;
    PageState::Value m_shown = PageState::notInit;
    bool m_placed = false;
    bool m_built = false;
};

} // namespace stelo
