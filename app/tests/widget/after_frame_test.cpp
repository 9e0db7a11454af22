// The report of a window's next frame: once, on the UI thread, whichever thread the window reports
// its frames from, and nothing left on the window by a report that goes before its frame came.

#include "ui/widget/after_frame.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace stelo {
namespace {

// A window that tells how many listen to its frames (Qt Quick itself is one of them).
class FrameWindow : public QQuickWindow {
public:
    int frameListeners() const { return receivers(SIGNAL(frameSwapped())); }
};

// The window reports frames as its render thread does: from a thread of its own.
void swapFramesOnAnotherThread(QQuickWindow &window, int frames) {
    std::thread renderer([&window, frames] {
        for (int frame = 0; frame < frames; ++frame) {
            emit window.frameSwapped();
        }
    });
    renderer.join();
    QCoreApplication::sendPostedEvents();
}

TEST(AfterFrameTest, TellsOfTheNextFrameOnceOnTheUiThreadWhenTheWindowReportsItFromAnother) {
    FrameWindow window;
    const int ownListeners = window.frameListeners();
    AfterFrame afterFrame;
    QList<QThread *> drawnOn;
    QObject::connect(&afterFrame, &AfterFrame::drawn, [&drawnOn] { drawnOn << QThread::currentThread(); });

    afterFrame.arm(&window);
    swapFramesOnAnotherThread(window, 3);
    EXPECT_EQ(drawnOn, QList<QThread *>{QThread::currentThread()});
    EXPECT_EQ(window.frameListeners(), ownListeners);

    afterFrame.arm(&window);
    swapFramesOnAnotherThread(window, 1);
    EXPECT_EQ(drawnOn.size(), 2);
}

TEST(AfterFrameTest, ArmedAgainFromItsReportItWaitsForAFrameAfterTheOnesAlreadyReported) {
    FrameWindow window;
    AfterFrame afterFrame;
    int drawn = 0;
    QObject::connect(&afterFrame, &AfterFrame::drawn, [&] {
        ++drawn;
        afterFrame.arm(&window);
    });

    afterFrame.arm(&window);
    swapFramesOnAnotherThread(window, 2);
    EXPECT_EQ(drawn, 1) << "the second frame was swapped before the new arming";
    swapFramesOnAnotherThread(window, 1);
    EXPECT_EQ(drawn, 2);
}

TEST(AfterFrameTest, OneThatGoesBeforeItsFrameLeavesNothingOnTheWindow) {
    FrameWindow window;
    const int ownListeners = window.frameListeners();
    auto afterFrame = std::make_unique<AfterFrame>();
    afterFrame->arm(&window);
    EXPECT_EQ(window.frameListeners(), ownListeners + 1);

    afterFrame.reset();
    EXPECT_EQ(window.frameListeners(), ownListeners);
    swapFramesOnAnotherThread(window, 2);
}

} // namespace
} // namespace stelo
