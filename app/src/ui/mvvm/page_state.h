#pragma once

// The coarse state of a page; only `loading`, `empty` and `normal` have views of their own, the
// others show nothing. `unused` is never set by a view model.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace stelo {

class PageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PageState only names the page states")

public:
    // QML reads enumeration values only by capitalised names, hence the second spelling.
    enum Value {
        notInit,
        loading,
        error,
        empty,
        unused,
        normal,
        NotInit = notInit,
        Loading = loading,
        Error = error,
        Empty = empty,
        Unused = unused,
        Normal = normal
    };
    Q_ENUM(Value)

    // "notInit", "loading", ... as the page-state log lines name them.
    static QString name(Value state);
};

} // namespace stelo
