#include "business/fake_backend.h"
#include "dimension/dimension.h"
#include "manager/business/business.h"
#include "manager/environment/environment.h"

#include "support/await.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

TEST(BusinessManagerTest, StartUpPointsTheApiAtTheEnvironmentsBackend) {
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "test", "official"});
    test::FakeBackend server;
    server.replyJson(QStringLiteral("/api/cm/View/GetCustomAppInfoById"), R"({"head":{},"body":{"ret":0}})");
    Environment &environment = Environment::getInstance();
    environment.setBackendHosts({server.origin(), {}, {}, {}});
    test::await(environment.init());

    Business &business = Business::getInstance();
    if (!business.dataReady()) {
        EXPECT_THROW(business.api(), std::logic_error);
    }
    test::await(business.init());
    const auto result = test::await(business.api().getCustomAppInfoById({{QStringLiteral("epic|a")}}));
    EXPECT_TRUE(result.isSuccess()) << result.toString().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = server.requests().first().body;
    EXPECT_TRUE(body.contains(QStringLiteral(R"("appVersionCode":%1,"appVersionName":"%2")")
                                  .arg(environment.buildNumber())
                                  .arg(environment.versionName())
                                  .toUtf8()))
        << body.constData();
}

} // namespace
} // namespace stelo
