#pragma once

// The install of a downloaded update as a row or the bar starts it: the file is checked first
// (the manager marks the item installing meanwhile); a good file of the application's own update
// asks the view for the user's confirmation while the view is still shown, every other good file
// installs at once. A damaged file and an install that does not start are reported; an offer
// that changed meanwhile is not, its row shows the new one. A view creates one flow and is
// its parent, so a flow whose view is gone reports nothing and installs without asking.

#include "manager/ota/ota_item.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace stelo {

class OtaInstallFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OtaInstallFlow(QObject *parent = nullptr);

    // confirmWanted: the view would ask before installing this item.
    Q_INVOKABLE void start(stelo::OtaItem *item, bool confirmWanted);
    // The user confirmed: the install starts (not awaited).
    Q_INVOKABLE void confirm(stelo::OtaItem *item);
    // The user declined: the item is back at "downloaded".
    Q_INVOKABLE void cancel(stelo::OtaItem *item);

signals:
    void confirmNeeded(stelo::OtaItem *item);
    void corrupted();
    void installFailed();

private:
    static QCoro::Task<> run(QPointer<OtaInstallFlow> self, OtaItemPtr item, bool confirmWanted);
    static QCoro::Task<> install(QPointer<OtaInstallFlow> self, OtaItemPtr item);
};

} // namespace stelo
