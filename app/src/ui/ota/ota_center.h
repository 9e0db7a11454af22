#pragma once

// The update manager as the update centre, the update bar and the title bar see it, for QML as
// OtaCenter: the overall update type, the rows to show, each module's item (the manager's own
// object, so a view follows every change of it) and the operations a button starts.

#include "manager/ota/ota_item.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace stelo {

class SteloOta;

// The manager's items reach QML as they are: views read their properties and follow `changed`.
struct OtaItemForeign {
    Q_GADGET
    QML_FOREIGN(stelo::OtaItem)
    QML_ANONYMOUS
};

class OtaCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int otaType READ otaType NOTIFY otaTypeChanged)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY otaTypeChanged)
    Q_PROPERTY(bool forced READ forced NOTIFY otaTypeChanged)
    Q_PROPERTY(int appModule READ appModule CONSTANT)
    Q_PROPERTY(QString versionName READ versionName CONSTANT)

public:
    static OtaCenter &instance();
    static OtaCenter *create(QQmlEngine *, QJSEngine *);
    // The manager the views drive: the application's unless a test gives its own (null: back).
    void setManager(SteloOta *manager);

    int otaType() const;
    bool hasUpdate() const;
    bool forced() const;
    // The wire value of the edition's own module.
    static int appModule();
    static QString versionName();

    // The modules the update centre shows rows for, in order: the application, then the two 3D
    // modules, each only when the manager updates it.
    Q_INVOKABLE QVariantList rowModules() const;
    // The manager's item of the module, or null.
    Q_INVOKABLE stelo::OtaItem *item(int module) const;
    Q_INVOKABLE static QString title(int module);
    Q_INVOKABLE static QString desc(int module);

    Q_INVOKABLE void check(int module);
    Q_INVOKABLE void download(stelo::OtaItem *item);
    Q_INVOKABLE void pause(stelo::OtaItem *item);

    SteloOta &manager() const;
    OtaItemPtr shared(const OtaItem *item) const;

signals:
    void otaTypeChanged();

private:
    OtaCenter();

    QPointer<SteloOta> m_manager;
};

} // namespace stelo
