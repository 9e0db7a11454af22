#pragma once

// A window made from QML text for the tests that show the application's views, on an engine
// with the application's services installed as the application installs them.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace stelo::test {

// Makes engine anew, creates the window the QML text describes (a Window at its root) with the
// initial properties and waits until it is exposed. Nothing, with the reason in error, when the
// text does not make an exposed window.
std::unique_ptr<QQuickWindow> showQmlWindow(std::unique_ptr<QQmlEngine> &engine, const QByteArray &qml,
                                            const QUrl &url, const QVariantMap &properties, QString &error);

// A left click at the centre of the item, as the user makes it.
void clickCentre(QQuickWindow *window, const QQuickItem *item);

} // namespace stelo::test
