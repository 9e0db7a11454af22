#include "dimension/dimension.h"
#include "utils/struct/module_type.h"
#include "utils/struct/version_code.h"

#include <QList>

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(ModuleTypeTest, WireIntegersDifferFromDeclarationOrder) {
    QList<int> wires;
    for (ModuleType type : allModuleTypes()) {
        wires << wireValue(type);
    }
    EXPECT_EQ(wires, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 101}));
    EXPECT_EQ(static_cast<int>(ModuleType::nerinDepth3d), 12);
    EXPECT_EQ(wireValue(ModuleType::nerinDepth3d), 13);
    EXPECT_EQ(toText(ModuleType::nerinDepth3d), QStringLiteral("ModuleType.nerinDepth3d"));
    EXPECT_EQ(moduleTypeFromWire(10), std::nullopt);
    EXPECT_EQ(moduleTypeFromWire(101), ModuleType::launcherDemo);
    EXPECT_EQ(moduleTypeFromText(QStringLiteral("ModuleType.steloLite")), ModuleType::steloLite);
    EXPECT_EQ(moduleTypeFromText(QStringLiteral("steloLite")), std::nullopt);
}

TEST(ModuleTypeTest, OwnModuleFollowsTheEdition) {
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
    EXPECT_EQ(ownModuleType(), ModuleType::stelo);
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "steloLite", "production", "official"});
    EXPECT_EQ(ownModuleType(), ModuleType::steloLite);
}

TEST(VersionCodeTest, FourPartsCombineIntoOneNumber) {
    const QList<std::pair<std::optional<QString>, qint64>> cases{
        {QStringLiteral("1.2.3.4"), 1'002'003'004},
        {QStringLiteral("1.2.3"), 0},
        {QStringLiteral("1.x.3.4"), 1'000'003'004},
        {QStringLiteral(""), 0},
        {std::nullopt, 0},
        {QStringLiteral("1.2.3.4.5"), 0},
        {QStringLiteral("0.0.1000.0"), 1'000'000},
        {QStringLiteral("1.0.0.0"), 1'000'000'000},
        {QStringLiteral("99999999999.0.0.0"), static_cast<qint64>(99999999999ULL * 1'000'000'000ULL)},
        {QStringLiteral("1.99999999999999999999.0.0"), 1'000'000'000},
    };
    for (const auto &[name, code] : cases) {
        EXPECT_EQ(getVersionCodeFromFourStageName(name), code)
            << name.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(VersionCodeTest, InstalledMeansPresentNotEmptyNotZero) {
    EXPECT_FALSE(isValidVersion(QStringLiteral("0")));
    EXPECT_FALSE(isValidVersion(QStringLiteral("")));
    EXPECT_FALSE(isValidVersion(std::nullopt));
    EXPECT_TRUE(isValidVersion(QStringLiteral("0.0.0.0")));
}

} // namespace
} // namespace stelo
