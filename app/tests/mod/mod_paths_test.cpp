#include "manager/mod/mod_paths.h"
#include "support/qt_printers.h"
#include "utils/file/resolve_inside.h"
#include "utils/windows/host_path.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

struct InsideCase {
    const char *relative;
    std::optional<const char *> expected;
};

TEST(ResolveInside, KeepsPathsBelowTheirBase) {
    const QString base = QStringLiteral("/g/Foo");
    const InsideCase cases[] = {
        {"", "/g/Foo"},
        {".", "/g/Foo"},
        {"bin/x64", "/g/Foo/bin/x64"},
        {"bin\\x64\\", "/g/Foo/bin/x64"},
        {"bin/../lib", "/g/Foo/lib"},
        {"a/./b//c", "/g/Foo/a/b/c"},
        {"..", std::nullopt},
        {"../../x", std::nullopt},
        {"bin/../../x", std::nullopt},
        {"..\\..\\x.dll", std::nullopt},
        {"/abs", std::nullopt},
        {"C:\\x", std::nullopt},
        {"c:x", std::nullopt},
        {"\\\\server\\share\\x", std::nullopt},
        {"\\\\.\\PhysicalDrive0", std::nullopt},
        {"x.dll:stream", std::nullopt},
    };
    for (const InsideCase &each : cases) {
        const std::optional<QString> resolved = resolveInside(base, QString::fromUtf8(each.relative));
        if (each.expected) {
            EXPECT_EQ(resolved, QString::fromUtf8(*each.expected)) << each.relative;
        } else {
            EXPECT_FALSE(resolved) << each.relative;
        }
    }
}

TEST(ResolveInside, PlainNames) {
    EXPECT_TRUE(isPlainName(QStringLiteral("Engine.ini")));
    for (const char *name : {"", ".", "..", "a/b", "a\\b", "C:x"}) {
        EXPECT_FALSE(isPlainName(QString::fromUtf8(name))) << name;
    }
}

TEST(ModPaths, ModFolderOfEachRelativePath) {
    const QString install = QStringLiteral("/d/Games/Foo");
    const struct {
        std::optional<QString> relative;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("Foo"), install},
        {QStringLiteral("Foo/bin/x64"), install + QStringLiteral("/bin/x64")},
        {QStringLiteral("/bin"), install + QStringLiteral("/bin")},
        {QStringLiteral("Foo\\bin"), install},
        {QString(), QString()},
        {std::nullopt, QString()},
        {QStringLiteral("Foo/../.."), std::nullopt},
        {QStringLiteral("Foo/bin\\..\\..\\..\\x"), std::nullopt},
        {QStringLiteral("Foo//etc"), install + QStringLiteral("/etc")},
        {QStringLiteral("Foo/C:\\Windows"), std::nullopt},
    };
    for (const auto &each : cases) {
        EXPECT_EQ(modPathIn(install, each.relative), each.expected)
            << each.relative.value_or(QStringLiteral("<none>")).toStdString();
    }
    EXPECT_EQ(modPathIn(std::nullopt, QStringLiteral("Foo/bin")), QString());
    EXPECT_EQ(modPathIn(QString(), QStringLiteral("Foo/bin")), QString());
}

TEST(ResolveWindowsName, MatchesEachExistingComponentInItsCaseOnDisk) {
    QTemporaryDir dir;
    const QString base = dir.path();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/Foo/Bin/ReShade-Shaders")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/Exact/lower")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/Exact/LOWER")));
    const InsideCase cases[] = {
        {"Foo/bin", "/Foo/Bin"},
        {"foo\\BIN\\reshade-shaders\\a.fx", "/Foo/Bin/ReShade-Shaders/a.fx"},
        {"Foo/bin/missing/New.dll", "/Foo/Bin/missing/New.dll"},
        {"Exact/lower", "/Exact/lower"},
        {"Exact/Lower", "/Exact/LOWER"},
        {"", ""},
        {"Foo/../../x", std::nullopt},
        {"C:\\x", std::nullopt},
    };
    for (const InsideCase &each : cases) {
        const std::optional<QString> resolved = resolveWindowsName(base, QString::fromUtf8(each.relative));
        if (each.expected) {
            EXPECT_EQ(resolved, base + QString::fromUtf8(*each.expected)) << each.relative;
        } else {
            EXPECT_FALSE(resolved) << each.relative;
        }
    }
    EXPECT_EQ(modPathIn(base + QStringLiteral("/Foo"), QStringLiteral("Foo/bin")),
              base + QStringLiteral("/Foo/Bin"));
}

TEST(ModPaths, VersionFileBytes) {
    EXPECT_EQ(modVersionFileContent(QStringLiteral("3")), QByteArray("{version: 3}"));
    EXPECT_EQ(modVersionFileContent(QStringLiteral("0")), QByteArray("{version: 0}"));
}

} // namespace
} // namespace stelo
