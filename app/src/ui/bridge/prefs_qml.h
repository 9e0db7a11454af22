#pragma once

// The preferences store for QML, as the singleton Prefs. Writes are not awaited.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class PrefsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Prefs)
    QML_SINGLETON

public:
    explicit PrefsQml(QObject *parent = nullptr);

    Q_INVOKABLE static bool getBool(const QString &key);
    Q_INVOKABLE static void setBool(const QString &key, bool value);
};

} // namespace stelo
