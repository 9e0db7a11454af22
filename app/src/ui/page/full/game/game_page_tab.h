#pragma once

// The tabs of the game library and the two orders of its lists. QML reads enumeration values
// only by capitalised names, hence the second spelling of each value.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class GamePageTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("GamePageTab only names the tabs")

public:
    enum Value {
        all,
        allSupport,
        installed,
        origin3D,
        installed3D,
        notInstalled,
        notStelo,
        All = all,
        AllSupport = allSupport,
        Installed = installed,
        Origin3D = origin3D,
        Installed3D = installed3D,
        NotInstalled = notInstalled,
        NotStelo = notStelo
    };
    Q_ENUM(Value)

    // "GamePageTab.allSupport".
    static QString text(Value tab);
};

class GamePageTabExt {
public:
    static QString title(GamePageTab::Value tab);
};

class GameSort : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("GameSort only names the orders")

public:
    enum Value { date, alphabetical, Date = date, Alphabetical = alphabetical };
    Q_ENUM(Value)

    // "GameSort.date".
    static QString text(Value sort);
};

} // namespace stelo
