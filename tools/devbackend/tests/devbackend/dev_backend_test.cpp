/*
 * Drives DevBackend through the application's own API client and checks the answers it builds from
 * the demo data. The client is a test::ClientStack aimed at the backend's origin plus "/api". The
 * answers covered are OTA offers, supported modules, mod list addresses with their monitor
 * binding, and per-app pictures. The fixture fixes the variant, makes the backend listen, then
 * builds the stack on the origin that listen produced. The backend writes each request into log,
 * which the tests search.
 */
#include "business/client_stack.h"
#include "dev_backend.h"
#include "dimension/dimension.h"

#include "support/await.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

class DevBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        // Port 0 asks the system for any free port, and a zero result is treated as failure. This
        // stops the test before a stack is built on a useless origin.
        ASSERT_NE(backend.listen(0), 0);
        stack = std::make_unique<test::ClientStack>(backend.origin() + QStringLiteral("/api"));
    }

    QString log;
    QTextStream logStream{&log};
    // The backend is declared after logStream, which it receives by reference. Members are built
    // in declaration order, so the stream exists before the backend uses it.
    devbackend::DevBackend backend{logStream};
    std::unique_ptr<test::ClientStack> stack;
};

TEST_F(DevBackendTest, OffersOnlyNewerVersionsOfTheAskedModules) {
    const auto offers =
        test::await(stack->api.queryOTA({{{ModuleType::stelo, QStringLiteral("1.0.0.0")},
                                          {ModuleType::nerinDepth3d, QStringLiteral("2.0.0.0")}}}));
    ASSERT_TRUE(offers.isSuccess()) << offers.toString().toStdString();
    ASSERT_EQ(offers.data()->size(), 1);
    const OTAInfo &offer = offers.data()->first();
    EXPECT_EQ(offer.moduleType, ModuleType::nerinDepth3d);
    EXPECT_EQ(offer.version, QStringLiteral("2.4.1.0"));
    EXPECT_FALSE(offer.isForce);
    EXPECT_EQ(offer.url, backend.origin() + QStringLiteral("/storage/ota/nerin_depth3d_2.4.1.0.exe"));
    // The log line records the method, the path, the request's sequence number and the return
    // code.
    EXPECT_TRUE(log.contains(QStringLiteral("POST /api/3dq/pocket3d/QueryOTA seq 1 ret 0")));

    const auto current =
        test::await(stack->api.queryOTA({{{ModuleType::nerinDepth3d, QStringLiteral("2.4.1.0")}}}));
    ASSERT_TRUE(current.isSuccess());
    EXPECT_TRUE(current.data()->isEmpty());
}

TEST_F(DevBackendTest, AnswersTheOtherOperationsFromTheDemoData) {
    const auto modules = test::await(stack->api.querySupportOtaModule({}));
    ASSERT_TRUE(modules.isSuccess());
    EXPECT_EQ(*modules.data(), (QList<ModuleType>{ModuleType::stelo, ModuleType::steloLite,
                                                  ModuleType::nerinDepth3d, ModuleType::hv3dApp}));

    const QList<MonitorBindInfo> laptop{{QStringLiteral("X"), QStringLiteral("AUO")},
                                        {QStringLiteral("SB15-3D"), QStringLiteral("BOE")}};
    const auto gameFile = test::await(stack->api.getGameFileUrl({{}, laptop, false}));
    ASSERT_TRUE(gameFile.isSuccess());
    EXPECT_EQ(gameFile.data()->url,
              backend.origin() + QStringLiteral("/storage/modlist/stelo_mod_list.json"));
    EXPECT_EQ(gameFile.data()->monitorBindInfo->monitorName, QStringLiteral("SB15-3D"));
    // With no monitors and the beta flag set, the beta list comes back with a default binding to
    // StereoView27.
    const auto fallback = test::await(stack->api.getGameFileUrl({{}, {}, true}));
    EXPECT_EQ(fallback.data()->url,
              backend.origin() + QStringLiteral("/storage/modlist/stelo_mod_list_beta.json"));
    EXPECT_EQ(fallback.data()->monitorBindInfo->monitorName, QStringLiteral("StereoView27"));

    const auto pictures = test::await(
        stack->api.getCustomAppInfoById({{QStringLiteral("steam|2310"), QStringLiteral("steam|1")}}));
    ASSERT_TRUE(pictures.isSuccess());
    // The unknown id steam|1 is left out of the map instead of being answered with empty pictures.
    EXPECT_EQ(pictures.data()->keys(), QStringList{QStringLiteral("steam|2310")});
    EXPECT_EQ(pictures.data()->value(QStringLiteral("steam|2310")).coverUrl,
              backend.origin() + QStringLiteral("/storage/pictures/glacier_run_cover.png"));
}

} // namespace
} // namespace stelo
