#pragma once

// The life of the full edition's main page beside its view: at start it puts the tray icon up
// (icon, product title as tooltip, the "open" and "exit" menu) and readies the view model; tray
// events bring the page's own window back or end the application. When the page goes it stops
// listening to the tray.

#include "ui/page/main/full_main_page_view_model.h"
#include "ui/tray/tray_icon_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

namespace stelo {

class FullMainPageState : public QObject, public TrayListener {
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

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    FullMainPageViewModel *viewModel() const { return m_viewModel; }

    // Once, when the page is shown: listens to the tray, puts the icon up, readies the view model.
    Q_INVOKABLE void start();

    void onTrayIconMouseDown() override;
    void onTrayIconRightMouseDown() override;
    void onTrayIconRightMouseUp() override;
    void onTrayMenuItemClick(const TrayMenuItem &item) override;

signals:
    void windowChanged();

private:
    void addTrayIcon();

    TrayIconService &m_tray;
    QPointer<QWindow> m_window;
    FullMainPageViewModel *m_viewModel;
    bool m_started = false;
};

} // namespace stelo
