/*
 * Drives BusinessApi through a fake backend behind an /api prefix to check both directions. Each
 * operation must post a JSON envelope whose head carries app, device, locale and sequence fields
 * and whose body keeps its key order. Every way a reply can end must map to exactly one ApiResult
 * kind. Further tests cover the process-wide request sequence, the default head's locale on first
 * start, and the failures from HTTP statuses and transport: refused connections, receive timeouts,
 * cancellation when the client is destroyed, and an unset base address.
 */
#include "business/client_stack.h"
#include "business/fake_backend.h"
#include "dimension/dimension.h"
#include "manager/business/business_interceptors.h"
#include "manager/environment/environment.h"
#include "manager/locale/language_region_repo.h"
#include "utils/sp/sp_util.h"

#include "support/await.h"
#include "support/eventually.h"
#include "support/temp_prefix.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace stelo {
namespace {

using test::CannedReply;
using test::ClientStack;
using test::FakeBackend;
using Status = QHttpServerResponse::StatusCode;

// The path as the server sees it, including the /api prefix from the base URL the stacks here use.
const QString queryOtaPath = QStringLiteral("/api/3dq/pocket3d/QueryOTA");

// One offer with every field valid, used where a reply must carry a payload.
const QByteArray validOffer =
    R"({"module_type":11,"version":"1.2.3.4","url":"http://x/a.exe","md5":"abc","size":10,"is_force":false,"file_name":"a.exe"})";

class BusinessApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
        ASSERT_TRUE(server.listening());
    }

    QueryOTARequest otaRequest() const { return {{{ModuleType::stelo, QStringLiteral("1.0.0.0")}}}; }

    FakeBackend server;
};

// Builds the head expected for a given sequence number. Build number and version name come from
// Environment so the test follows the build. The timestamp is fixed, so ClientStack must stamp
// requests with that same value.
QByteArray expectedHead(qint64 seq) {
    const Environment &environment = Environment::getInstance();
    return QStringLiteral(R"({"androidId":null,"manufacture":"quorra","model":"stelo_3d_quorra_full",)"
                          R"("manufactureName":"microsoft","modelName":"x86","appName":"stelo",)"
                          R"("appVersionCode":%1,"appVersionName":"%2","seq":%3,"timestamp":1700000000123,)"
                          R"("region":"CN","language":"zh_CN","deviceKey":""})")
        .arg(environment.buildNumber())
        .arg(environment.versionName())
        .arg(seq)
        .toUtf8();
}

TEST_F(BusinessApiTest, EachOperationPostsItsEnvelopeWithHeadAndBodyInOrder) {
    const QByteArray okReply = R"({"head":{},"body":{"ret":0}})";
    // Each path is registered before the stack is built, and each reply needs only ret 0 for its
    // call to succeed.
    for (const char *path : {"/api/3dq/pocket3d/QueryOTA", "/api/3dq/pocket3d/QuerySupportOtaModule",
                             "/api/3dq/pocket3d/GetGameFileUrl", "/api/cm/View/GetCustomAppInfoById"}) {
        server.replyJson(QString::fromLatin1(path), okReply);
    }
    // A fresh stack starts its own sequence at 1, so the i-th request carries seq i+1.
    ClientStack stack(server.origin() + QStringLiteral("/api"));
    const DeviceBindInfo device{QStringLiteral("Stereo Book 15"), QStringLiteral("Orvex")};
    const QList<MonitorBindInfo> monitors{{QStringLiteral("SB15-3D"), QStringLiteral("BOE")}};

    EXPECT_TRUE(test::await(stack.api.queryOTA({{{ModuleType::stelo, QStringLiteral("1.0.0.0")},
                                                 {ModuleType::nerinDepth3d, QStringLiteral("0")}}}))
                    .isSuccess());
    EXPECT_TRUE(test::await(stack.api.querySupportOtaModule({device, monitors})).isSuccess());
    EXPECT_TRUE(test::await(stack.api.getGameFileUrl({device, monitors, false})).isSuccess());
    EXPECT_TRUE(test::await(stack.api.getCustomAppInfoById(
                                {{QStringLiteral("steam|570"), QStringLiteral("epic|Fortnite")}}))
                    .isSuccess());

    const QByteArray deviceJson = R"({"device_name":"Stereo Book 15","device_manufacturer":"Orvex"})";
    const QByteArray monitorsJson = R"([{"monitor_name":"SB15-3D","monitor_manufacturer":"BOE"}])";
    // Expected bodies in the order the calls ran. Only the game-file body has is_test, and the
    // picture query adds a platform key that the request never set.
    const QList<QByteArray> bodies{
        R"({"ota_query_infos":[{"module_type":11,"version":"1.0.0.0"},{"module_type":13,"version":"0"}]})",
        R"({"device_bind_info":)" + deviceJson + R"(,"monitor_bind_info":)" + monitorsJson + "}",
        R"({"device_bind_info":)" + deviceJson + R"(,"monitor_bind_info":)" + monitorsJson +
            R"(,"is_test":false})",
        R"({"ids":["steam|570","epic|Fortnite"],"platform":"3d"})",
    };
    ASSERT_EQ(server.requests().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const test::RecordedRequest &request = server.requests()[i];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.contentType, "application/json");
        // Whole-body equality, so key order, spacing and the null androidId in the head all
        // matter.
        EXPECT_EQ(request.body, R"({"head":)" + expectedHead(i + 1) + R"(,"body":)" + bodies[i] + "}") << i;
    }
}

TEST_F(BusinessApiTest, HeadReportsTheLocaleInCurrentCodes) {
    server.replyJson(queryOtaPath, R"({"head":{}})");
    ClientStack stack(server.origin() + QStringLiteral("/api"));
    struct Case {
        Locale locale;
        QByteArray region;
        QByteArray language;
    };
    // Each case checks both fields. DD and iw come out as DE and he, ZR comes out as CD, a locale
    // without a country gives region null, and the script stays in the language tag.
    const QList<Case> cases{
        {Locale(QStringLiteral("de"), QStringLiteral("DD")), R"("region":"DE")", R"("language":"de_DE")"},
        {Locale(QStringLiteral("ja")), R"("region":null)", R"("language":"ja")"},
        {Locale::fromSubtags(QStringLiteral("zh"), QStringLiteral("Hans"), QStringLiteral("CN")),
         R"("region":"CN")", R"("language":"zh_Hans_CN")"},
        {Locale(QStringLiteral("iw"), QStringLiteral("ZR")), R"("region":"CD")", R"("language":"he_CD")"},
    };
    for (const Case &c : cases) {
        // Changing the locale between calls shows that the head reads it for each request.
        stack.locale = c.locale;
        test::await(stack.api.queryOTA(otaRequest()));
        const QByteArray body = server.requests().last().body;
        EXPECT_TRUE(body.contains(c.region)) << body.constData();
        EXPECT_TRUE(body.contains(c.language)) << body.constData();
    }
}

TEST_F(BusinessApiTest, DefaultHeadUsesTheProcessWideSequence) {
    server.replyJson(queryOtaPath, R"({"head":{}})");
    // Uses the plain business wiring instead of ClientStack, so the head comes from the default
    // source and the process-wide sequence.
    BusinessClientSettings settings;
    settings.baseUrl = server.origin() + QStringLiteral("/api");
    HttpClient client;
    Business::configureClient(client, settings);
    RestClient rest(&client, {});
    BusinessApi api(&rest);

    // Read first, because other tests in the same process may already have advanced the shared
    // counter.
    const qint64 before = RequestSequence::processWide().current();
    test::await(api.queryOTA(otaRequest()));
    test::await(api.queryOTA(otaRequest()));
    EXPECT_EQ(RequestSequence::processWide().current(), before + 2);
    // The second request carries before+2, so a number is drawn for each head and never reused.
    EXPECT_TRUE(server.requests()[1].body.contains(QStringLiteral(R"("seq":%1,)").arg(before + 2).toUtf8()));
}

TEST(RequestHeadSourceTest, TheFirstRequestCarriesAnApplicationLocaleBeforeTheWindowResolvesIt) {
    // With the environment locale forced to C.UTF-8 and the stores freshly initialised, the
    // default head source must still yield en_US.
    test::TempPrefix prefix;
    prefix.env().set("LC_ALL", "C.UTF-8");
    test::await(SpUtil::getInstance().init());
    test::await(LanguageRegionRepo::getInstance().init());
    EXPECT_EQ(defaultRequestHeadSource().locale().toString(), QStringLiteral("en_US"));
}

TEST(RequestSequenceTest, StartsAtOneAndOnlyGrows) {
    // A fresh sequence reads 0; next advances it and returns the new value.
    RequestSequence sequence;
    EXPECT_EQ(sequence.next(), 1);
    EXPECT_EQ(sequence.next(), 2);
    EXPECT_EQ(sequence.current(), 2);
}

// One row per way a reply can end; kind, code and message as the result rule says.
struct ReplyCase {
    const char *name;
    CannedReply reply;
    ApiResultKind kind;
    std::optional<qint64> errorCode;
    std::optional<QString> errorMessage;
    // Expected number of offers; -1 means the result must carry no payload at all.
    int offers; // -1: no payload
};

TEST_F(BusinessApiTest, EachReplyEndsInItsResultKind) {
    // The rows pin down the reply rule. A non-zero head ret wins as a server failure. A body ret
    // of 0 is success, while any other ret, or no ret, is a business failure that keeps the
    // payload. A missing or null body is success with no payload. Plain text is parsed when it
    // holds a JSON object. Malformed JSON, the 404 and 500 statuses and a redirect are HTTP
    // failures. A missing or mistyped head, text where a number belongs, a non-object body or an
    // out-of-range ret are unknown failures.
    const QList<ReplyCase> cases{
        {"head ret wins over body",
         {R"({"head":{"ret":5,"errorMsg":"busy"},"body":{"ret":0}})"},
         ApiResultKind::serverFailure,
         5,
         QStringLiteral("busy"),
         -1},
        {"head ret as 0.0 counts 0",
         {R"({"head":{"ret":0.0},"body":{"ret":0,"ota_infos":[)" + validOffer + "]}}"},
         ApiResultKind::success,
         {},
         {},
         1},
        {"body without ret",
         {R"({"head":{},"body":{"err_msg":"nope"}})"},
         ApiResultKind::businessFailure,
         {},
         QStringLiteral("nope"),
         -1},
        {"body ret 7 keeps payload",
         {R"({"head":{},"body":{"ret":7,"err_msg":"bad","ota_infos":[)" + validOffer + "]}}"},
         ApiResultKind::businessFailure,
         7,
         QStringLiteral("bad"),
         1},
        {"no body", {R"({"head":{}})"}, ApiResultKind::success, {}, {}, -1},
        {"null body", {R"({"head":{},"body":null})"}, ApiResultKind::success, {}, {}, -1},
        {"success without offers", {R"({"head":{},"body":{"ret":0}})"}, ApiResultKind::success, {}, {}, -1},
        {"plain text holding JSON",
         {R"({"head":{},"body":{"ret":0,"ota_infos":[]}})", "text/plain"},
         ApiResultKind::success,
         {},
         {},
         0},
        {"plain text not JSON", {"<html>oops</html>", "text/plain"}, ApiResultKind::httpFailure, {}, {}, -1},
        {"plain text JSON array", {"[1,2]", "text/plain"}, ApiResultKind::httpFailure, {}, {}, -1},
        {"JSON type but malformed", {R"({"head":{)"}, ApiResultKind::httpFailure, {}, {}, -1},
        {"head absent", {R"({"body":{"ret":0}})"}, ApiResultKind::unknownFailure, {}, {}, -1},
        {"head null", {R"({"head":null})"}, ApiResultKind::unknownFailure, {}, {}, -1},
        {"head not an object", {R"({"head":[]})"}, ApiResultKind::unknownFailure, {}, {}, -1},
        {"head ret as text", {R"({"head":{"ret":"5"}})"}, ApiResultKind::unknownFailure, {}, {}, -1},
        {"body ret as text",
         {R"({"head":{},"body":{"ret":"0"}})"},
         ApiResultKind::unknownFailure,
         {},
         {},
         -1},
        {"body not an object", {R"({"head":{},"body":3})"}, ApiResultKind::unknownFailure, {}, {}, -1},
        {"huge head ret", {R"({"head":{"ret":1e30}})"}, ApiResultKind::unknownFailure, {}, {}, -1},
        {"top level array", {"[]"}, ApiResultKind::unknownFailure, {}, {}, -1},
        {"empty reply", {""}, ApiResultKind::unknownFailure, {}, {}, -1},
        {"status 404",
         {R"({"head":{}})", "application/json", Status::NotFound},
         ApiResultKind::httpFailure,
         {},
         {},
         -1},
        {"status 500",
         {R"({"head":{}})", "application/json", Status::InternalServerError},
         ApiResultKind::httpFailure,
         {},
         {},
         -1},
        {"redirect not followed",
         {R"({"head":{}})", "application/json", Status::Found, "http://127.0.0.1:1/elsewhere"},
         ApiResultKind::httpFailure,
         {},
         {},
         -1},
    };
    // One stack serves all rows, and each row's reply replaces the previous registration.
    ClientStack stack(server.origin() + QStringLiteral("/api"));
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        server.reply(queryOtaPath, c.reply);
        const ApiResult<QList<OTAInfo>> result = test::await(stack.api.queryOTA(otaRequest()));
        EXPECT_EQ(result.kind(), c.kind) << result.toString().toStdString();
        EXPECT_NE(result.isSuccess(), result.isFailure());
        // Only server and business failures carry a code and message from the reply; every other
        // kind must leave the code empty.
        if (c.kind == ApiResultKind::serverFailure || c.kind == ApiResultKind::businessFailure) {
            EXPECT_EQ(result.errorCode(), c.errorCode);
            EXPECT_EQ(result.errorMessage(), c.errorMessage);
        } else {
            EXPECT_EQ(result.errorCode(), std::nullopt);
        }
        if (c.offers < 0) {
            EXPECT_FALSE(result.data().has_value());
        } else {
            ASSERT_TRUE(result.data().has_value());
            EXPECT_EQ(result.data()->size(), c.offers);
        }
    }
    // Each row sent exactly one request to this server.
    EXPECT_EQ(server.requests().size(), cases.size());
}

TEST_F(BusinessApiTest, StatusFailuresCarryTheClientsClassification) {
    // The status alone decides the outcome, since the body is JSON that would otherwise decode.
    server.reply(queryOtaPath, {"{}", "application/json", Status::InternalServerError});
    ClientStack stack(server.origin() + QStringLiteral("/api"));
    const auto result = test::await(stack.api.queryOTA(otaRequest()));
    ASSERT_TRUE(result.isHttpFailure());
    // The result keeps the client's own type for a bad status, and its message mentions the status
    // code.
    EXPECT_EQ(result.exceptionType(), HttpExceptionType::badResponse);
    EXPECT_TRUE(result.errorMessage()->contains(QStringLiteral("500")));
    // A trace is present even though no exception escaped the api call.
    EXPECT_FALSE(result.stackTrace().isEmpty());
    EXPECT_TRUE(
        result.toString().startsWith(QStringLiteral("HttpFailure errorCode = null, errorMessage = ")));
}

TEST(BusinessTransportTest, RefusedConnectionIsAnHttpFailure) {
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
    ClientStack stack(test::refusingOrigin());
    const auto result = test::await(stack.api.getCustomAppInfoById({{QStringLiteral("steam|1")}}));
    ASSERT_TRUE(result.isHttpFailure());
    EXPECT_EQ(result.exceptionType(), HttpExceptionType::connectionError);
}

TEST(BusinessTransportTest, SilentServerEndsInAReceiveTimeout) {
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
    test::SilentServer silent;
    // The silent server accepts connections but never answers, and a 300 ms receive timeout keeps
    // the test short.
    ClientStack stack(silent.origin(), std::chrono::milliseconds(300));
    const auto result = test::await(stack.api.getCustomAppInfoById({{QStringLiteral("steam|1")}}));
    ASSERT_TRUE(result.isHttpFailure());
    EXPECT_EQ(result.exceptionType(), HttpExceptionType::receiveTimeout);
}

TEST(BusinessTransportTest, ClosingTheClientCancelsARequestInFlight) {
    test::SilentServer silent;
    // A bare HttpClient without the business wiring, held by a unique_ptr so the test can destroy
    // it mid-request.
    auto client = std::make_unique<HttpClient>(HttpClientOptions{silent.origin()});
    bool done = false;
    std::optional<HttpExceptionType> failure;
    // Records the failure type and marks completion. The reference captures stay valid because the
    // test body outlives the wait.
    auto waiter = [&]() -> QCoro::Task<> {
        try {
            co_await client->post(QStringLiteral("/stalled"), OrderedJson{});
        } catch (const HttpException &error) {
            failure = error.type();
        }
        done = true;
    };
    auto waiting = waiter();
    // Waits until the request has reached the server, so destruction hits a request in flight
    // rather than one not yet sent.
    ASSERT_TRUE(test::eventually([&] { return silent.connections() == 1; }));
    ASSERT_FALSE(done);

    // Destroying the client must end the pending post with a cancel exception, not leave the
    // coroutine suspended.
    client.reset();
    QDeadlineTimer deadline(test::kFramesWaitMs);
    // The task is awaited nowhere, so events are pumped by hand, with the deadline bounding the
    // wait.
    while (!done && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(failure, HttpExceptionType::cancel);
}

TEST(BusinessTransportTest, AnUnsetBaseAddressFailsWithoutThrowing) {
    Dimension::getInstance().initDimensionFrom({"cn", "quorra", "stelo", "production", "official"});
    // An empty base URL must end in an HTTP failure result instead of an exception escaping the
    // api.
    ClientStack stack(QString{});
    const auto result = test::await(stack.api.getCustomAppInfoById({{QStringLiteral("steam|1")}}));
    EXPECT_TRUE(result.isHttpFailure());
}

} // namespace
} // namespace stelo
