/*
 * Tests the link helpers that decide which addresses may be opened, and the window actions that
 * hide and restore a window. The Links tests walk tables of addresses case by case. The open test
 * points STELO_OPENER at a shell script that appends its first argument to a file, so what reached
 * the opener can be read back.
 */
#include "support/await.h"
#include "support/eventually.h"
#include "support/temp_log_folder.h"
#include "ui/bridge/links.h"
#include "ui/bridge/window_actions.h"

#include <QFile>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(LinksTest, OnlyWebAddressesAreOpened) {
    struct Case {
        QString address;
        bool web;
    };
    const QList<Case> cases{
        {"https://example.com/agreement.html", true},
        {"http://127.0.0.1:18080/content/cn/privacy.html", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"steam://run/570", false},
        {"C:\\Windows\\notepad.exe", false},
        {"https://", false},
        {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Links::isWebAddress(c.address), c.web) << c.address.toStdString();
    }
}

TEST(LinksTest, LegalPagesAreHttpsOrOnThisMachine) {
    struct Case {
        QString address;
        bool legal;
    };
    const QList<Case> cases{
        {"https://example.com/pages/privacy-policy", true},
        {"http://127.0.0.1:18080/content/cn/privacy.html", true},
        {"http://localhost:18080/oem/pages/terms-of-use", true},
        {"http://[::1]/EULA.html", true},
        {"http://example.com/privacy.html", false},
        {"http://127.0.0.1.example.com/privacy.html", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Links::isLegalPageAddress(c.address), c.legal) << c.address.toStdString();
    }
    // A refused legal-page address makes openLegal resolve to false.
    EXPECT_FALSE(test::await(Links::openLegal("http://example.com/privacy.html")));
}

TEST(LinksTest, AWebAddressGoesToTheOpenerAndAnythingElseIsRefused) {
    test::TempLogFolder logs;
    const QString record = logs.prefix().root() + "/opened.txt";
    // Each call of the script appends its argument as one line to the file named by OPENER_LOG.
    const QString opener =
        logs.prefix().writeFile("bin/opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$OPENER_LOG\"\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFile::ExeOwner);
    logs.prefix().env().set("STELO_OPENER", opener.toUtf8());
    logs.prefix().env().set("OPENER_LOG", record.toUtf8());

    // A refused address never reaches the script, so the record holds only the web address.
    EXPECT_FALSE(test::await(Links::open("file:///etc/passwd")));
    EXPECT_TRUE(test::await(Links::open("https://example.com/a?b=1")));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "https://example.com/a?b=1\n");
    EXPECT_TRUE(logs.todayLines("main").join("\n").contains(
        "refused to open file:///etc/passwd: not an http or https address"));
}

TEST(WindowActionsTest, HideAndRestoreTheGivenWindow) {
    QWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kFramesWaitMs));
    EXPECT_TRUE(WindowActions::hide(&window));
    EXPECT_FALSE(window.isVisible());
    // Hiding a window that is already hidden returns false.
    EXPECT_FALSE(WindowActions::hide(&window));
    WindowActions::restore(&window);
    EXPECT_TRUE(window.isVisible());
    // A null window is refused the same way.
    EXPECT_FALSE(WindowActions::hide(nullptr));
}

} // namespace
} // namespace stelo
