#pragma once

// The tray icon of an edition's main page: while the page lives the icon shows the product title
// and the "open" and "exit" menu; a click or "open" brings the page's own window back, "exit"
// takes the icon down and ends the application. Closing the window hides it to the icon; with no
// icon up (a desktop without a tray) it ends the application as "exit" does, since nothing could
// bring the window back. A close request from the desktop (Alt+F4, the taskbar, the window
// manager's button) is the title bar's close. Log lines go under the page's tag.

#include "ui/tray/tray_icon_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class MainPageTray : public QObject, public TrayListener {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString tag READ tag WRITE setTag NOTIFY tagChanged)

public:
    explicit MainPageTray(QObject *parent = nullptr);
    ~MainPageTray() override;

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    QString tag() const { return m_tag; }
    void setTag(const QString &tag);

    // Once: listens to the tray and puts the icon up.
    Q_INVOKABLE void start();
    // The title bar's close button.
    Q_INVOKABLE void closeWindow();

    void onTrayIconMouseDown() override;
    void onTrayIconRightMouseDown() override;
    void onTrayIconRightMouseUp() override;
    void onTrayMenuItemClick(const TrayMenuItem &item) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void windowChanged();
    void tagChanged();

private:
    void quit();

    TrayIconService &m_tray;
    QPointer<QWindow> m_window;
    QString m_tag;
    bool m_started = false;
};

} // namespace stelo
