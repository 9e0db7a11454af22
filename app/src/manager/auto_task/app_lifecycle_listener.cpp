#include "manager/auto_task/app_lifecycle_listener.h"

#include <QGuiApplication>

namespace stelo {

QString lifecycleStateName(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("resumed");
    case Qt::ApplicationInactive:
        return QStringLiteral("inactive");
    case Qt::ApplicationHidden:
        return QStringLiteral("hidden");
    case Qt::ApplicationSuspended:
        return QStringLiteral("paused");
    }
    return QStringLiteral("unknown");
}

AppLifecycleListener::AppLifecycleListener(std::function<void(Qt::ApplicationState)> onStateChange,
                                           QObject *parent)
    : QObject(parent) {
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, std::move(onStateChange));
    }
}

QString AppLifecycleListener::toString() const {
    const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    return QStringLiteral("AppLifecycleListener(%1)")
        .arg(gui ? lifecycleStateName(QGuiApplication::applicationState()) : QStringLiteral("no GUI"));
}

} // namespace stelo
