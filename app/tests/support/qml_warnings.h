#pragma once

// Collects every warning Qt and QML print while it lives; a page must load without any.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QQuickItem;

namespace stelo::test {

class WarningCollector {
public:
    WarningCollector();
    ~WarningCollector();
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;

    static QStringList warnings();

private:
    QtMessageHandler m_previous;
};

// Searches the visual tree: pages made by a Loader hang below it only as visual children.
QQuickItem *findItemBelow(QQuickItem *item, const QString &objectName);
// The first item of that name that is shown: it and all its ancestors are visible.
QQuickItem *findShownItemBelow(QQuickItem *item, const QString &objectName);

} // namespace stelo::test
