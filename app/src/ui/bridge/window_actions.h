#pragma once

// What the title bar and the tray do to the application's window, for QML as WindowActions.
// They act on the window they are given, the page's own, never on one found by its title; the
// exit is an orderly quit of the event loop with code 0.

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

namespace stelo {

class WindowActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit WindowActions(QObject *parent = nullptr);

    // Minimised, a maximised window staying maximised under it.
    Q_INVOKABLE static void minimize(QWindow *window);
    // Maximised, or back to its size when it is maximised.
    Q_INVOKABLE static void toggleMaximized(QWindow *window);
    // Hidden (to the tray); false when it was not shown.
    Q_INVOKABLE static bool hide(QWindow *window);
    // Shown again as it was before it was minimised or hidden, raised and activated.
    Q_INVOKABLE static void restore(QWindow *window);
    Q_INVOKABLE static void exitApplication();
};

} // namespace stelo
