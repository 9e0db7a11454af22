#pragma once

// Opens web pages (the legal pages, store pages) through the Windows world's launch. Only http
// and https addresses are opened; anything else is logged and refused.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroQmlTask>
#include <QCoroTask>

namespace stelo {

class Links : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Links(QObject *parent = nullptr);

    static bool isWebAddress(const QString &address);
    // True when the page was handed to the opener.
    static QCoro::Task<bool> open(QString address);
    Q_INVOKABLE static QCoro::QmlTask openLink(const QString &address);
};

} // namespace stelo
