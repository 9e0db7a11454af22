#pragma once

// The life of the full edition's main page beside its view: at start it puts the tray icon up
// and readies the view model. When the page goes it stops listening to the tray.

#include "ui/page/main/full_main_page_view_model.h"
#include "ui/tray/main_page_tray.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

namespace stelo {

class FullMainPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(stelo::FullMainPageViewModel *viewModel READ viewModel CONSTANT)
    Q_PROPERTY(QString liteTitle READ liteTitle CONSTANT)

public:
    explicit FullMainPageState(QObject *parent = nullptr);
    ~FullMainPageState() override;

    // The product title, shown in the title bar and as the tray's tooltip.
    static QString liteTitle();

    QWindow *window() const { return m_tray.window(); }
    void setWindow(QWindow *window) { m_tray.setWindow(window); }
    FullMainPageViewModel *viewModel() const { return m_viewModel; }

    // Once, when the page is shown: puts the tray icon up, readies the view model.
    Q_INVOKABLE void start();
    // The title bar's close button: to the tray, or the end where there is no tray.
    Q_INVOKABLE void closeWindow() { m_tray.closeWindow(); }

signals:
    void windowChanged();

private:
    MainPageTray m_tray;
    FullMainPageViewModel *m_viewModel;
    bool m_started = false;
};

} // namespace stelo
