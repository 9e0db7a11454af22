/*
 * Runs Business start-up end to end in the test environment. The environment is pointed at a fake
 * backend and Business is initialised. An api call made before the user's agreement is held and
 * logged, and it is sent only after AgreementConsent accepts. SpUtil and Environment are
 * initialised before Business, and the call starts before accept so that the hold can be observed.
 */
#include "business/fake_backend.h"
#include "dimension/dimension.h"
#include "manager/business/business.h"
#include "manager/environment/environment.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/temp_log_folder.h"
#include "utils/consent/agreement_consent.h"
#include "utils/sp/sp_util.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

// The full edition on a first start: the call waits for the user's agreement, then goes.
TEST(BusinessManagerTest, StartUpPointsTheApiAtTheEnvironmentsBackendOnceTheAgreementIsAccepted) {
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "test", "official"});
    test::await(SpUtil::getInstance().init());
    // Starts without consent; the accept below is what releases the request.
    ASSERT_FALSE(AgreementConsent::getInstance().given());
    const test::TempLogFolder logs;
    test::FakeBackend server;
    server.replyJson(QStringLiteral("/api/cm/View/GetCustomAppInfoById"), R"({"head":{},"body":{"ret":0}})");
    Environment &environment = Environment::getInstance();
    // Only the first backend host points at the fake server; the others stay empty.
    environment.setBackendHosts({server.origin(), {}, {}, {}});
    test::await(environment.init());

    Business &business = Business::getInstance();
    // Business is a singleton that may already be initialised in this process, so the throw before
    // init is checked only while data is not ready.
    if (!business.dataReady()) {
        EXPECT_THROW(business.api(), std::logic_error);
    }
    test::await(business.init());
    auto calling = business.api().getCustomAppInfoById({{QStringLiteral("epic|a")}});
    // The hold is detected through today's main log in the temporary log folder.
    ASSERT_TRUE(test::eventually([&logs] {
        return !logs.todayLines(QStringLiteral("main"))
                    .filter(QStringLiteral("request held until the agreement is accepted"))
                    .isEmpty();
    }));
    EXPECT_EQ(server.requests().size(), 0) << "nothing goes before the agreement";
    AgreementConsent::getInstance().accept();
    // The task was started before accept and is awaited only now, after the request was released.
    const auto result = test::await(std::move(calling));
    EXPECT_TRUE(result.isSuccess()) << result.toString().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = server.requests().first().body;
    // The head sent after start-up carries the environment's build number and version name.
    EXPECT_TRUE(body.contains(QStringLiteral(R"("appVersionCode":%1,"appVersionName":"%2")")
                                  .arg(environment.buildNumber())
                                  .arg(environment.versionName())
                                  .toUtf8()))
        << body.constData();
}

} // namespace
} // namespace stelo
