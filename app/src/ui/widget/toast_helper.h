#pragma once

// Short messages at the bottom centre of a window: `ToastHelper.simpleShow(item, text, style)`
// shows the text in the caller's style in the window of `item` and returns at once. Each toast
// closes by itself after 3 seconds; several stack up. The window's toast host
// (ToastHost.qml) is made on the first toast.

#include "ui/theme/text_style.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QQuickItem>

namespace stelo {

class ToastHelper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int durationMs = 3000;

    explicit ToastHelper(QObject *parent = nullptr);

    Q_INVOKABLE static void simpleShow(QQuickItem *context, const QString &text,
                                       const stelo::TextStyle &style);

private:
    static QQuickItem *hostOf(QQuickItem *context);
};

} // namespace stelo
