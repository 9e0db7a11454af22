#include "support/qml_task_result.h"
#include "support/eventually.h"

#include <QJSEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace stelo::test {

QVariant qmlTaskResult(QCoro::QmlTask task) {
    QJSEngine engine;
    const QJSValue results = engine.newArray();
    engine.globalObject().setProperty(QStringLiteral("results"), results);
    task.then(engine.evaluate(QStringLiteral("(function (v) { results.push(v); })")));
    const bool delivered = QTest::qWaitFor(
        [&] { return results.property(QStringLiteral("length")).toInt() > 0; }, kFramesWaitMs);
    EXPECT_TRUE(delivered) << "the task gave no result";
    return delivered ? results.property(0).toVariant() : QVariant();
}

} // namespace stelo::test
