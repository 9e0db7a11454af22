#pragma once

// The edition's settings for QML, as the singleton F.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class FlavorsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(F)
    QML_SINGLETON
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString selfWindowTitle READ selfWindowTitle CONSTANT)
    Q_PROPERTY(bool hasAgreementPrivacyPolicy READ hasAgreementPrivacyPolicy CONSTANT)
    Q_PROPERTY(bool hasOtaIconInActionBar READ hasOtaIconInActionBar CONSTANT)
    Q_PROPERTY(bool showVideoSection READ showVideoSection CONSTANT)
    Q_PROPERTY(QString copyRightInfo READ copyRightInfo CONSTANT)
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(QString userAgreementUrl READ userAgreementUrl CONSTANT)

public:
    explicit FlavorsQml(QObject *parent = nullptr);

    static QString productName();
    static QString selfWindowTitle();
    static bool hasAgreementPrivacyPolicy();
    static bool hasOtaIconInActionBar();
    static bool showVideoSection();
    static QString copyRightInfo();
    static QString privacyUrl();
    static QString userAgreementUrl();
    // The brand logo as an image source: a vector logo through the brand picture provider.
    Q_INVOKABLE static QString logoSource();
};

} // namespace stelo
