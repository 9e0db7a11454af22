#pragma once

// Base of every page's view model: the page's data plus its coarse state. A page state
// (BasePageState.qml) shows the view that belongs to `pageState`.
//
// Subclasses add their own properties and operations. An operation QML starts returns a
// QCoro::QmlTask; its coroutine holds `this` in a QPointer and checks it after each co_await,
// so a result that arrives after the page is gone changes nothing.

#include "ui/mvvm/page_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class BaseViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages create their own view model")
    Q_PROPERTY(stelo::PageState::Value pageState READ pageState NOTIFY pageStateChanged)

public:
    explicit BaseViewModel(QObject *parent = nullptr);

    PageState::Value pageState() const { return m_pageState; }
    // Notifies only when the state changes.
    void changeState(PageState::Value state);

    // Called once by the page state when it goes; subclasses drop their listeners here.
    Q_INVOKABLE void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void pageStateChanged();

protected:
    virtual void onDispose() {}

private:
    PageState::Value m_pageState = PageState::notInit;
    bool m_disposed = false;
};

} // namespace stelo
