#include "support/ui/qml_window.h"
#include "support/eventually.h"

#include "ui/shell/engine_services.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace stelo::test {

std::unique_ptr<QQuickWindow> showQmlWindow(std::unique_ptr<QQmlEngine> &engine, const QByteArray &qml,
                                            const QUrl &url, const QVariantMap &properties, QString &error) {
    engine = std::make_unique<QQmlEngine>();
    EngineServices::install(engine.get());
    QQmlComponent component(engine.get());
    component.setData(qml, url);
    std::unique_ptr<QQuickWindow> window(
        qobject_cast<QQuickWindow *>(component.createWithInitialProperties(properties)));
    if (!window) {
        error = component.errorString();
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(window.get(), test::kFramesWaitMs)) {
        error = QStringLiteral("the window was not exposed");
        return nullptr;
    }
    return window;
}

void clickCentre(QQuickWindow *window, const QQuickItem *item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace stelo::test
