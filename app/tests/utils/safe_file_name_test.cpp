/*
 * Checks that safeFileName turns a launcher-supplied name into a single file name, using the rows
 * below. Characters such as : * ? " < > |, both slashes, tabs and line feeds become underscores.
 * Trailing dots and blanks are dropped. A name left empty or made only of dots and blanks is
 * replaced by the fallback, which is cleaned by the same rules. When both end up empty, the result
 * is a single underscore.
 */
#include "utils/file/safe_file_name.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(SafeFileName, NamesFromLauncherDataStayOneFileName) {
    const struct {
        QString name;
        QString fallback;
        QString expected;
    } cases[] = {
        {QStringLiteral("Glacier Run"), QStringLiteral("1"), QStringLiteral("Glacier Run")},
        {QStringLiteral("Twin: Second"), QStringLiteral("1"), QStringLiteral("Twin_ Second")},
        {QStringLiteral("..\\..\\x"), QStringLiteral("1"), QStringLiteral(".._.._x")},
        {QStringLiteral("../../x"), QStringLiteral("1"), QStringLiteral(".._.._x")},
        {QStringLiteral("a*b?c\"d<e>f|g"), QStringLiteral("1"), QStringLiteral("a_b_c_d_e_f_g")},
        {QStringLiteral("tab\there\nnew"), QStringLiteral("1"), QStringLiteral("tab_here_new")},
        {QStringLiteral("Trailing. . "), QStringLiteral("1"), QStringLiteral("Trailing")},
        {QStringLiteral("中文游戏"), QStringLiteral("1"), QStringLiteral("中文游戏")},
        {QString(), QStringLiteral("vt-1007"), QStringLiteral("vt-1007")},
        {QStringLiteral("."), QStringLiteral("1234"), QStringLiteral("1234")},
        {QStringLiteral(".."), QStringLiteral("1234"), QStringLiteral("1234")},
        {QStringLiteral(" ..."), QStringLiteral("1234"), QStringLiteral("1234")},
        // The fallback comes from the same data and is made safe too.
        {QStringLiteral(".."), QStringLiteral("a/../b"), QStringLiteral("a_.._b")},
        {QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("_")},
        {QString(), QString(), QStringLiteral("_")},
    };
    for (const auto &test : cases) {
        // All rows run inside one test, so the name is streamed into the failure message to show
        // which row broke.
        EXPECT_EQ(safeFileName(test.name, test.fallback), test.expected) << test.name.toStdString();
    }
}

} // namespace
} // namespace stelo
