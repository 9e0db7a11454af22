/*
 * Shows toasts through a single host item per window, which is found or created by hostOf and then
 * told to show the text. hostOf looks for a direct child of the window's content item named
 * toastHost. On the first toast it creates that child from ToastHost.qml in the root's context.
 * simpleShow passes the text, the style and durationMs to the host's show function; when no host
 * can be had, the toast is logged and dropped.
 */
#include "ui/widget/toast_helper.h"

#include "utils/log/fe_log.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace stelo {
namespace {

const QString kHostName = QStringLiteral("toastHost");
const QUrl kHostUrl(QStringLiteral("qrc:/qt/qml/Stelo/src/ui/widget/ToastHost.qml"));

} // namespace

ToastHelper::ToastHelper(QObject *parent)
    : QObject(parent) {}

QQuickItem *ToastHelper::hostOf(QQuickItem *context) {
    // A context that is not in a window yet, or that was not made by a QML engine, gives no host.
    QQuickWindow *window = context != nullptr ? context->window() : nullptr;
    QQmlEngine *engine = context != nullptr ? qmlEngine(context) : nullptr;
    if (window == nullptr || engine == nullptr) {
        return nullptr;
    }
    QQuickItem *root = window->contentItem();
    // Only direct children are searched, which is where the host is placed below, so a deeper item
    // with the same name is never taken.
    if (auto *host = root->findChild<QQuickItem *>(kHostName, Qt::FindDirectChildrenOnly)) {
        return host;
    }
    QQmlComponent component(engine, kHostUrl);
    auto *host = qobject_cast<QQuickItem *>(component.createWithInitialProperties({}, qmlContext(root)));
    if (host == nullptr) {
        log.e(QStringLiteral("ToastHelper"), QStringLiteral("no toast host: ") + component.errorString());
        return nullptr;
    }
    host->setObjectName(kHostName);
    // setParent ties the host's lifetime to the root, and setParentItem puts the host into the
    // window's scene.
    host->setParent(root);
    host->setParentItem(root);
    return host;
}

void ToastHelper::simpleShow(QQuickItem *context, const QString &text, const TextStyle &style) {
    QQuickItem *host = hostOf(context);
    if (host == nullptr) {
        log.w(QStringLiteral("ToastHelper"), QStringLiteral("no window to show a toast in: ") + text);
        return;
    }
    // Each argument, the style included, is wrapped in a QVariant to match the parameters of the
    // QML function.
    QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, text),
                              Q_ARG(QVariant, QVariant::fromValue(style)), Q_ARG(QVariant, durationMs));
}

} // namespace stelo
