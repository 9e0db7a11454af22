#include "support/qml_warnings.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQuickItem>

namespace stelo::test {
namespace {

QMutex s_mutex;
QStringList s_warnings;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        QMutexLocker lock(&s_mutex);
        s_warnings << message;
    }
}

} // namespace

WarningCollector::WarningCollector() {
    {
        QMutexLocker lock(&s_mutex);
        s_warnings.clear();
    }
    m_previous = qInstallMessageHandler(&collect);
}

WarningCollector::~WarningCollector() {
    qInstallMessageHandler(m_previous);
}

QStringList WarningCollector::warnings() {
    QMutexLocker lock(&s_mutex);
    return s_warnings;
}

QQuickItem *findItemBelow(QQuickItem *item, const QString &objectName) {
    if (item->objectName() == objectName) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItemBelow(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem *findShownItemBelow(QQuickItem *item, const QString &objectName) {
    if (item == nullptr || !item->isVisible()) {
        return nullptr;
    }
    if (item->objectName() == objectName) {
        return item;
    }
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findShownItemBelow(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace stelo::test
