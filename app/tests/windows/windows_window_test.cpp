/*
 * Checks the Windows API helpers against the application's own Qt windows: finding a window handle
 * by its exact title, hiding and restoring a window by title, and ending the event loop through
 * exitApplication.
 */
#include "support/await.h"
#include "utils/async/run_detached.h"
#include "utils/windows/windows_api.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(WindowsByTitle, ActOnTheApplicationsOwnWindow) {
    const QString title = QStringLiteral("Stelo Window Test");
    QWindow window;
    window.setTitle(title);
    window.show();
    QWindow other;
    other.setTitle(QStringLiteral("Another Window"));
    other.show();

    EXPECT_NE(WindowsAPI::getWndByTitle(title), 0);
    EXPECT_EQ(WindowsAPI::getWndByTitle(title), static_cast<qint64>(window.winId()));
    // A prefix of the title finds nothing, so the lookup matches the whole title, not its
    // beginning.
    EXPECT_EQ(WindowsAPI::getWndByTitle(QStringLiteral("Stelo Window")), 0);

    EXPECT_TRUE(WindowsAPI::hideWindowByTitle(title));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(other.isVisible());

    // Restoring reports false here, yet the window is shown again and not minimized; the test
    // expects both.
    EXPECT_FALSE(WindowsAPI::restoreWindowByTitle(title));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);

    EXPECT_FALSE(WindowsAPI::hideWindowByTitle(QStringLiteral("No Such Window")));
    EXPECT_FALSE(WindowsAPI::restoreWindowByTitle(QStringLiteral("No Such Window")));
}

TEST(ExitApplication, QuitsTheEventLoopWithCodeZero) {
    // Fails instead of hanging when the event loop is not ended; the guard goes with the test, so
    // that it cannot end an event loop of a later test.
    const QObject guardScope;
    // Code 7 differs from the expected 0, so a timeout fails the check below.
    QTimer::singleShot(10000, &guardScope, [] { QCoreApplication::exit(7); });
    // A zero delay runs the exit only once exec has started the loop.
    QTimer::singleShot(0, [] { runDetached(WindowsAPI::exitApplication(), QStringLiteral("test")); });
    testing::internal::CaptureStdout();
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("enter exitApplication."), std::string::npos);
}

} // namespace
} // namespace stelo
