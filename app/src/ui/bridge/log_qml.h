#pragma once

// The application's log for QML: `Log.d(tag, message)` and the other levels.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class LogQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Log)
    QML_SINGLETON

public:
    explicit LogQml(QObject *parent = nullptr);

    Q_INVOKABLE static void d(const QString &tag, const QString &message);
    Q_INVOKABLE static void v(const QString &tag, const QString &message);
    Q_INVOKABLE static void w(const QString &tag, const QString &message);
    Q_INVOKABLE static void e(const QString &tag, const QString &message);
};

} // namespace stelo
