#pragma once

// The router's navigation observer: logs the start and end of a user's navigation gesture
// (a back swipe, for instance). Nothing subscribes to it yet.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class SteloRouteObserver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router owns its observer")

public:
    explicit SteloRouteObserver(QObject *parent = nullptr);

    QString name() const { return QStringLiteral("MyRouteObserver"); }

    Q_INVOKABLE void didStartUserGesture(const QString &route, const QString &previousRoute);
    Q_INVOKABLE void didStopUserGesture();
};

} // namespace stelo
