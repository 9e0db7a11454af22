// The test kit's animation clock in a GoogleTest program: a frame that takes long (a loaded
// machine, here a pause in each frame) moves an animation no further than a quick one.

#include "support/eventually.h"
#include "support/qml_warnings.h"

#include <QList>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace stelo {
namespace {

constexpr char kSlide[] = R"(
import QtQuick
Window {
    width: 200
    height: 100
    visible: true
    Rectangle {
        objectName: "slider"
        width: 10
        height: 10
        color: "red"
        NumberAnimation on x {
            from: 0
            to: 320
            duration: 320
        }
    }
}
)";

TEST(AnimationStepTest, AnAnimationAdvancesByFramesHoweverLongEachFrameTakes) {
    test::WarningCollector warnings;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kSlide, QUrl(QStringLiteral("qrc:/animation_step_test.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    QQuickItem *slider = test::findItemBelow(window->contentItem(), QStringLiteral("slider"));
    ASSERT_NE(slider, nullptr);

    // Each frame's animation step is followed by a pause five times a display refresh: with a
    // clock of wall time the slide would move five times as far a frame.
    QList<qreal> positions;
    QObject::connect(
        window.get(), &QQuickWindow::afterAnimating, window.get(),
        [&] {
            positions << slider->x();
            QThread::msleep(80);
        },
        Qt::DirectConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->x() == 320; }, test::kFramesWaitMs));

    // A frame moves the slide by one step, 16 ms of a pixel a millisecond, or not at all (a frame
    // drawn for the window rather than for the animation).
    positions.removeAll(0.0);
    ASSERT_GE(positions.size(), 2);
    int steps = 0;
    for (qsizetype i = 1; i < positions.size(); ++i) {
        const qreal moved = positions.at(i) - positions.at(i - 1);
        steps += moved > 0 ? 1 : 0;
        EXPECT_TRUE(moved == 0 || qAbs(moved - 16) < 0.01) << "frame " << i << " moved by " << moved;
    }
    EXPECT_GE(steps, 10);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
} // namespace stelo
