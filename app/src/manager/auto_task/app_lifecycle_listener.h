#pragma once

// Tells a callback when the application's state changes (active, inactive, hidden, suspended),
// by the names the checks log them under: "resumed", "inactive", "hidden", "paused". Without a
// GUI application it never calls.

#include <QObject>
#include <QString>

#include <functional>

namespace stelo {

// The name of a Qt application state in the lifecycle log.
QString lifecycleStateName(Qt::ApplicationState state);

class AppLifecycleListener : public QObject {
    Q_OBJECT

public:
    explicit AppLifecycleListener(std::function<void(Qt::ApplicationState)> onStateChange,
                                  QObject *parent = nullptr);

    // "AppLifecycleListener(<state now>)".
    QString toString() const;
};

} // namespace stelo
