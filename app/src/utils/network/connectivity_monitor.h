#pragma once

// The machine's network connectivity as the automatic checks see it: the kinds of connection
// that are up now, and a signal when they change. The system's monitor is one implementation;
// tests bring their own.

#include <QList>
#include <QObject>
#include <QString>

namespace stelo {

enum class ConnectivityKind { wifi, ethernet, mobile, other, none };

// "wifi", "ethernet", "mobile", "other", "none".
QString connectivityKindName(ConnectivityKind kind);

class ConnectivityMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The kinds of connection up now; [none] when there is none.
    virtual QList<ConnectivityKind> checkConnectivity() = 0;

signals:
    void connectivityChanged(const QList<stelo::ConnectivityKind> &kinds);
};

} // namespace stelo
