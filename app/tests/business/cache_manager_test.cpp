/*
 * Tests CacheManager as it routes QueryOTA calls through a repository named "queryOTA" against a
 * local fake backend, and tests LRUMemoryCache eviction on its own. SetUp fixes the dimension,
 * empties every repository and gives the QueryOTA path an empty success reply. TearDown empties
 * them again, so the singleton carries nothing from one test to the next. route() hands
 * getCacheResult the repository name, an operation bound to the fixture's client and the request,
 * then waits for the result. repo() looks the repository up again by name and downcasts it; the
 * tests expect null once it has been cleared.
 */
#include "business/client_stack.h"
#include "business/fake_backend.h"
#include "dimension/dimension.h"
#include "manager/business/cache/cache_manager.h"
#include "manager/locale/language_region_repo.h"

#include "support/await.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

using OtaResult = ApiResult<QList<OTAInfo>>;

class CacheManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"fn", "quorra", "stelo", "production", "official"});
        CacheManager::getInstance().clear();
        // A ret of 0 with an empty ota_infos list is the success every test gets unless it
        // replaces this reply.
        server.replyJson(QStringLiteral("/3dq/pocket3d/QueryOTA"),
                         R"({"head":{},"body":{"ret":0,"ota_infos":[]}})");
    }
    void TearDown() override { CacheManager::getInstance().clear(); }

    OtaResult route(QueryOTARequest request) {
        BusinessApi *api = &stack.api;
        // The operation holds a raw pointer to this fixture's api, so the repository built from it
        // must not outlive the fixture; TearDown's clear drops it first.
        return test::await(CacheManager::getInstance().getCacheResult<QueryOTARequest, QList<OTAInfo>>(
            QStringLiteral("queryOTA"), [api](QueryOTARequest r) { return api->queryOTA(std::move(r)); },
            std::move(request)));
    }

    // dynamic_cast turns a null lookup into null, and it turns a repository of other types into
    // null too.
    const CacheRepo<QueryOTARequest, QList<OTAInfo>> *repo() const {
        return dynamic_cast<const CacheRepo<QueryOTARequest, QList<OTAInfo>> *>(
            CacheManager::getInstance().find(QStringLiteral("queryOTA")));
    }

    test::FakeBackend server;
    // Members are built in declaration order, so server is already listening when stack reads its
    // origin.
    test::ClientStack stack{server.origin()};
};

QueryOTARequest request(const QString &version) {
    // A request with one module entry at the given version.
    return {{{ModuleType::stelo, version}}};
}

TEST_F(CacheManagerTest, IdenticalRequestsAreBothSentAndShareOneEntry) {
    EXPECT_TRUE(route(request(QStringLiteral("1.0.0.0"))).isSuccess());
    EXPECT_TRUE(route(request(QStringLiteral("2.0.0.0"))).isSuccess());
    EXPECT_TRUE(route(request(QStringLiteral("1.0.0.0"))).isSuccess());
    // The repository does not short-circuit repeated requests: all three calls reach the server,
    // including the repeated 1.0.0.0.
    EXPECT_EQ(server.requests().size(), 3);
    ASSERT_NE(repo(), nullptr);
    EXPECT_EQ(repo()->size(), 2u);
    // Entries are keyed by the request's JSON text, and the front of recency is the most recently
    // used key, here the repeated 1.0.0.0.
    EXPECT_EQ(repo()->store().recency().front(), request(QStringLiteral("1.0.0.0")).toJson().toText());
}

TEST_F(CacheManagerTest, ClearStartsAFreshRepositoryThatStillFetches) {
    route(request(QStringLiteral("1.0.0.0")));
    CacheManager::getInstance().clear();
    // clear removes the repository itself, not only its entries.
    EXPECT_EQ(repo(), nullptr);
    EXPECT_TRUE(route(request(QStringLiteral("1.0.0.0"))).isSuccess());
    EXPECT_EQ(repo()->size(), 1u);
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(CacheManagerTest, FailuresComeBackUnchanged) {
    server.replyJson(QStringLiteral("/3dq/pocket3d/QueryOTA"), R"({"head":{"ret":9,"errorMsg":"down"}})");
    // This local named server hides the fixture member for the rest of the test.
    const OtaResult server = route(request(QStringLiteral("1.0.0.0")));
    EXPECT_TRUE(server.isServerFailure());
    EXPECT_EQ(server.errorCode(), 9);
    EXPECT_EQ(server.errorMessage(), QStringLiteral("down"));

    // A repository keeps the operation it was created with; a new one is needed for another client.
    CacheManager::getInstance().clear();
    // refusingOrigin gives a port with no listener, so the call fails with a connection error
    // instead of a server reply.
    test::ClientStack refused(test::refusingOrigin());
    BusinessApi *api = &refused.api;
    const OtaResult http =
        test::await(CacheManager::getInstance().getCacheResult<QueryOTARequest, QList<OTAInfo>>(
            QStringLiteral("queryOTA"), [api](QueryOTARequest r) { return api->queryOTA(std::move(r)); },
            request(QStringLiteral("1.0.0.0"))));
    EXPECT_TRUE(http.isHttpFailure());
    EXPECT_EQ(http.exceptionType(), HttpExceptionType::connectionError);
}

TEST_F(CacheManagerTest, ALanguageChangeClearsTheCaches) {
    route(request(QStringLiteral("1.0.0.0")));
    ASSERT_NE(repo(), nullptr);
    LanguageRegionRepo &locale = LanguageRegionRepo::getInstance();
    // The new language is chosen to differ from the current one, so the refresh really changes the
    // locale and triggers the clear.
    const bool japanese = locale.appLocale().languageCode() == QLatin1String("ja");
    locale.refreshAndResoluteLocale(Locale(japanese ? QStringLiteral("de") : QStringLiteral("ja")));
    EXPECT_EQ(repo(), nullptr);
}

TEST(LRUMemoryCacheTest, TheHundredAndFirstKeyEvictsTheOldest) {
    // The key of each value is value / 10, so 10 and 19 share key 1, and 1 shares key 0 with 0.
    LRUMemoryCache<int, int> cache([](const int &value) { return value / 10; });
    for (int key = 0; key < 100; ++key) {
        // Values 0, 10, …, 990 fill keys 0 through 99, a hundred entries.
        cache.add(key * 10);
    }
    EXPECT_TRUE(cache.isAtCapacity());
    cache.add(1); // key 0 again: refreshed, nothing evicted
    EXPECT_EQ(cache.size(), 100u);
    EXPECT_EQ(cache.recency().front(), 0);
    cache.add(1000); // key 100: evicts key 1, now the least recently used
    EXPECT_EQ(cache.size(), 100u);
    EXPECT_FALSE(cache.contains(1));
    EXPECT_TRUE(cache.contains(0));
    EXPECT_TRUE(cache.contains(100));
    // After key 1 is evicted, key 2 is the least recently used and sits at the back.
    EXPECT_EQ(cache.recency().back(), 2);
    EXPECT_EQ(toText(cache.expireMode()), QStringLiteral("ExpireMode.onInteraction"));
}

} // namespace
} // namespace stelo
