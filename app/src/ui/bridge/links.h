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
    // The legal pages come from the build settings: https, or plain http only on this machine
    // (the development backend).
    static bool isLegalPageAddress(const QString &address);
    // True when the page was handed to the opener.
    static QCoro::Task<bool> open(QString address);
    static QCoro::Task<bool> openLegal(QString address);
    Q_INVOKABLE static QCoro::QmlTask openLink(const QString &address);
    // Opens a legal page (privacy policy, user agreement); any other address is logged and refused.
    Q_INVOKABLE static QCoro::QmlTask openLegalPage(const QString &address);
};

} // namespace stelo
