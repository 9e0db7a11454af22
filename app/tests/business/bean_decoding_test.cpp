/*
 * Feeds hand-built JSON replies through a fake backend and the real client stack to check how
 * reply beans decode: which fields are read leniently, which reject the whole reply as an unknown
 * failure, and how beans write themselves back to JSON in key order. A fuzz-style pass damages
 * full replies byte by byte and requires the decoder either to return a consistent result or to
 * throw JsonDecodeError. A last test checks that the header interceptor rejects non-object request
 * data before a sequence number is used. Each fixture helper registers a canned reply for a path
 * and then awaits the matching api call.
 */
#include "business/client_stack.h"
#include "business/fake_backend.h"
#include "dimension/dimension.h"

#include "support/await.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace stelo {
namespace {

using test::ClientStack;
using test::FakeBackend;

// Expected tail of the decoder's module-type error text: the codes it accepts, in this order.
const QString supported = QStringLiteral("0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 101");

QByteArray envelope(const QByteArray &body) {
    // Wraps a body in an envelope whose head has ret 0, so any failure seen comes from the body
    // rather than the head.
    return R"({"head":{"ret":0},"body":)" + body + "}";
}

// Builds one update offer with its keys in the order the bean writes them, so toJson output can be
// compared byte for byte. Size is spliced in raw so tests can pass fractions, quoted text or huge
// numbers. withMd5 false drops the md5 key.
QByteArray offer(const QByteArray &moduleType, const QByteArray &size = "10", bool withMd5 = true) {
    return R"({"module_type":)" + moduleType + R"(,"version":"2.0.0.1","url":"http://h/f.exe",)" +
           (withMd5 ? R"("md5":"0123abcd",)" : "") + R"("size":)" + size +
           R"(,"is_force":true,"file_name":"f.exe"})";
}

class BeanDecodingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from the same process-wide dimension values.
        Dimension::getInstance().initDimensionFrom({"fn", "quorra", "stelo", "production", "official"});
        // A server that failed to bind would turn every decoding check below into a transport
        // failure.
        ASSERT_TRUE(server.listening());
    }

    ApiResult<QList<OTAInfo>> queryOta(const QByteArray &body) {
        // A later reply for the same path replaces the earlier one, so one test can call a helper
        // repeatedly with different bodies.
        server.replyJson(QStringLiteral("/3dq/pocket3d/QueryOTA"), envelope(body));
        return test::await(stack.api.queryOTA({{{ModuleType::stelo, QStringLiteral("0")}}}));
    }
    ApiResult<QList<ModuleType>> supportedModules(const QByteArray &body) {
        server.replyJson(QStringLiteral("/3dq/pocket3d/QuerySupportOtaModule"), envelope(body));
        return test::await(stack.api.querySupportOtaModule({}));
    }
    ApiResult<GetGameFileUrlData> gameFileUrl(const QByteArray &body) {
        server.replyJson(QStringLiteral("/3dq/pocket3d/GetGameFileUrl"), envelope(body));
        return test::await(stack.api.getGameFileUrl({}));
    }
    ApiResult<QMap<QString, CustomAppInfo>> customAppInfo(const QByteArray &body) {
        server.replyJson(QStringLiteral("/cm/View/GetCustomAppInfoById"), envelope(body));
        return test::await(stack.api.getCustomAppInfoById({{QStringLiteral("steam|570")}}));
    }

    FakeBackend server;
    // Declared after server, so the origin already exists when this member is built. The stack
    // uses the bare origin, which is why the paths above have no /api prefix.
    ClientStack stack{server.origin()};
};

TEST_F(BeanDecodingTest, UpdateOffersReadModuleTypesLenientlyAndNumbersTruncated) {
    // Module type 10 is not in the accepted list, yet the offer still decodes with its type left
    // empty. Offers read the type leniently, unlike the module list below.
    const auto unknownModule = queryOta(R"({"ret":0,"ota_infos":[)" + offer("10") + "]}");
    ASSERT_TRUE(unknownModule.isSuccess());
    ASSERT_EQ(unknownModule.data()->size(), 1);
    EXPECT_EQ(unknownModule.data()->first().moduleType, std::nullopt);

    // A size written as 1048576.0 is accepted and truncated to 1048576, and toJson writes it back
    // without the fraction.
    const auto fractional = queryOta(R"({"ret":0,"ota_infos":[)" + offer("13", "1048576.0") + "]}");
    ASSERT_TRUE(fractional.isSuccess());
    const OTAInfo &info = fractional.data()->first();
    EXPECT_EQ(info.moduleType, ModuleType::nerinDepth3d);
    EXPECT_EQ(info.size, 1048576);
    EXPECT_EQ(info.version, QStringLiteral("2.0.0.1"));
    EXPECT_EQ(info.md5, QStringLiteral("0123abcd"));
    EXPECT_TRUE(info.isForce);
    EXPECT_EQ(info.fileName, QStringLiteral("f.exe"));
    EXPECT_EQ(info.toJson().toJson(), offer("13", "1048576"));

    // A null type and a quoted number both read as no module type, not as errors.
    EXPECT_EQ(queryOta(R"({"ret":0,"ota_infos":[)" + offer("null") + "]}").data()->first().moduleType,
              std::nullopt);
    EXPECT_EQ(queryOta(R"({"ret":0,"ota_infos":[)" + offer("\"11\"") + "]}").data()->first().moduleType,
              std::nullopt);
}

TEST_F(BeanDecodingTest, ABrokenOfferRejectsTheWholeReply) {
    // Each broken entry follows a valid offer, so the loop proves that one bad element fails the
    // whole list instead of being skipped.
    const QList<QByteArray> broken{
        offer("11", "10", false),                     // md5 missing
        offer("11", "\"10\""),                        // size as text
        offer("11", "1e300"),                         // size out of range
        QByteArray(offer("11")).replace("true", "1"), // is_force not a boolean
        "5",                                          // element not an object
    };
    for (const QByteArray &entry : broken) {
        const auto result = queryOta(R"({"ret":0,"ota_infos":[)" + offer("11") + "," + entry + "]}");
        EXPECT_TRUE(result.isUnknownFailure()) << entry.constData() << " " << result.toString().toStdString();
    }
}

TEST_F(BeanDecodingTest, ModuleListIsDecodedStrictly) {
    // Codes 11 and 13 decode to stelo and nerinDepth3d, keeping list order.
    const auto known = supportedModules(R"({"ret":0,"module_list":[11,13]})");
    ASSERT_TRUE(known.isSuccess());
    EXPECT_EQ(*known.data(), (QList<ModuleType>{ModuleType::stelo, ModuleType::nerinDepth3d}));

    // In the module list an unknown code fails the whole reply. The message quotes the value in
    // backticks and then lists the accepted codes.
    const auto unknown = supportedModules(R"({"ret":0,"module_list":[11,99]})");
    ASSERT_TRUE(unknown.isUnknownFailure());
    EXPECT_EQ(unknown.error(), QStringLiteral("`99` is not one of the supported values: ") + supported);
    EXPECT_EQ(unknown.toString(),
              QStringLiteral("UnknownFailure `99` is not one of the supported values: ") + supported);

    // A null element gets its own message, not the unknown-value one.
    const auto missing = supportedModules(R"({"ret":0,"module_list":[11,null]})");
    ASSERT_TRUE(missing.isUnknownFailure());
    EXPECT_EQ(missing.error(), QStringLiteral("A value must be provided. Supported values: ") + supported);

    // A missing list is not an error: the result succeeds with no payload.
    const auto absent = supportedModules(R"({"ret":0})");
    ASSERT_TRUE(absent.isSuccess());
    EXPECT_FALSE(absent.data().has_value());
}

TEST_F(BeanDecodingTest, GameFileUrlNeedsItsUrl) {
    const auto full = gameFileUrl(
        R"({"ret":0,"game_file_url_info":{"url":"http://h/mods.json","monitor_bind_info":{"monitor_name":"SB15-3D","monitor_manufacturer":"BOE"}}})");
    ASSERT_TRUE(full.isSuccess());
    EXPECT_EQ(full.data()->url, QStringLiteral("http://h/mods.json"));
    ASSERT_TRUE(full.data()->monitorBindInfo.has_value());
    EXPECT_EQ(full.data()->monitorBindInfo->monitorName, QStringLiteral("SB15-3D"));
    EXPECT_EQ(full.data()->monitorBindInfo->monitorManufacturer, QStringLiteral("BOE"));

    // An empty url still counts as present, and a missing monitor_bind_info leaves the optional
    // unset.
    const auto withoutMonitor = gameFileUrl(R"({"ret":0,"game_file_url_info":{"url":""}})");
    ASSERT_TRUE(withoutMonitor.isSuccess());
    EXPECT_EQ(withoutMonitor.data()->url, QString(""));
    EXPECT_FALSE(withoutMonitor.data()->monitorBindInfo.has_value());

    // Without url the reply is an unknown failure.
    EXPECT_TRUE(
        gameFileUrl(R"({"ret":0,"game_file_url_info":{"monitor_bind_info":null}})").isUnknownFailure());
    // game_file_url_info must be an object; a plain string fails.
    EXPECT_TRUE(gameFileUrl(R"({"ret":0,"game_file_url_info":"http://h"})").isUnknownFailure());
}

TEST_F(BeanDecodingTest, CustomAppInfoIsAMapOfOptionalPictures) {
    // A missing data key gives success with no payload, not an empty map.
    const auto noData = customAppInfo(R"({"ret":0})");
    ASSERT_TRUE(noData.isSuccess());
    EXPECT_FALSE(noData.data().has_value());

    const auto some =
        customAppInfo(R"({"ret":0,"data":{"steam|570":{"coverUrl":"http://h/c.png","tileUrl":null}}})");
    ASSERT_TRUE(some.isSuccess());
    // QMap::value would return a default entry for a missing key, so the coverUrl check is what
    // proves the key was decoded.
    const CustomAppInfo info = some.data()->value(QStringLiteral("steam|570"));
    EXPECT_EQ(info.coverUrl, QStringLiteral("http://h/c.png"));
    // A null picture and an absent one both decode to nullopt.
    EXPECT_EQ(info.tileUrl, std::nullopt);
    EXPECT_EQ(info.backgroundUrl, std::nullopt);

    // A non-zero body ret becomes a business failure whose message is taken from msg, the key this
    // bean uses in place of err_msg.
    const auto failed = customAppInfo(R"({"ret":3,"msg":"no such ids"})");
    ASSERT_TRUE(failed.isBusinessFailure());
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("no such ids"));

    // Each map entry must be an object, and data itself must be an object; an array fails as well.
    EXPECT_TRUE(customAppInfo(R"({"ret":0,"data":{"steam|570":"x"}})").isUnknownFailure());
    EXPECT_TRUE(customAppInfo(R"({"ret":0,"data":[]})").isUnknownFailure());
}

TEST(BeanWriterTest, ReplyBeansWriteTheirKeysInOrder) {
    QueryOTAResponse ota;
    ota.ret = 0;
    ota.otaInfos = QList<OTAInfo>{};
    // Writers emit every field, nulls included, in each bean's own key order. That order differs
    // between beans: ret comes first here but last in the module and url replies.
    EXPECT_EQ(ota.toJson().toJson(), R"({"ret":0,"err_msg":null,"ota_infos":[]})");

    QuerySupportOtaModuleResp modules;
    modules.moduleList = QList<ModuleType>{ModuleType::hv3dApp, ModuleType::launcherDemo};
    EXPECT_EQ(modules.toJson().toJson(), R"({"module_list":[14,101],"err_msg":null,"ret":null})");

    GetGameFileUrlResp url;
    url.gameFileUrlInfo = GetGameFileUrlData{QStringLiteral("u"), std::nullopt};
    EXPECT_EQ(url.toJson().toJson(),
              R"({"game_file_url_info":{"url":"u","monitor_bind_info":null},"err_msg":null,"ret":null})");

    GetCustomAppInfoByIdResp pictures;
    pictures.msg = QStringLiteral("ok");
    // The initializer's first member is tileUrl, which matches the written key order tileUrl,
    // backgroundUrl, coverUrl.
    pictures.data = QMap<QString, CustomAppInfo>{{QStringLiteral("epic|a"), {QStringLiteral("t"), {}, {}}}};
    EXPECT_EQ(
        pictures.toJson().toJson(),
        R"({"ret":null,"msg":"ok","data":{"epic|a":{"tileUrl":"t","backgroundUrl":null,"coverUrl":null}}})");

    CommonResponseHead head;
    head.ret = 2;
    head.traceId = QStringLiteral("t1");
    // Unset head fields are written as empty strings and zeros, not as null like the body beans.
    EXPECT_EQ(head.toJson().toJson(),
              R"({"ret":2,"errorMsg":"","version":"","cmd":"","timeStamp":0,"seq":0,"traceId":"t1"})");
}

// Every prefix and many single-byte changes of a full reply decode to a result or a decoding
// error, never to a crash (the sanitizer build runs this too).
template <typename Body> void decodeDamagedCopies(const QByteArray &reply) {
    // Malformed bytes yield a null document whose object() is empty, so decoding still runs.
    // JsonDecodeError is swallowed because only a crash or a result that is both or neither
    // success and failure counts as a fault.
    auto decode = [](const QByteArray &bytes) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        try {
            const auto result = BusinessApi::toResult(CommonResponse<Body>::fromJson(document.object()));
            EXPECT_NE(result.isSuccess(), result.isFailure());
        } catch (const JsonDecodeError &) {
        }
    };
    // Covers every prefix, from zero bytes up to and including the intact reply.
    for (qsizetype length = 0; length <= reply.size(); ++length) {
        decode(reply.left(length));
    }
    // Each byte of the reply is replaced in turn by each character of this set, so the work grows
    // with reply length times the set size.
    const QByteArray replacements = "0-9.e\"{}[],:\x01ntf";
    for (qsizetype i = 0; i < reply.size(); ++i) {
        for (const char replacement : replacements) {
            QByteArray damaged = reply;
            damaged[i] = replacement;
            decode(damaged);
        }
    }
}

// The replies fill nested objects and lists, so damage also reaches the nested decoders.
TEST(BeanDamageTest, DamagedRepliesNeverCrashTheDecoder) {
    decodeDamagedCopies<QueryOTAResponse>(
        envelope(R"({"ret":0,"err_msg":"","ota_infos":[)" + offer("13") + "]}"));
    decodeDamagedCopies<QuerySupportOtaModuleResp>(envelope(R"({"ret":0,"module_list":[11,12,101]})"));
    decodeDamagedCopies<GetGameFileUrlResp>(envelope(
        R"({"ret":0,"game_file_url_info":{"url":"u","monitor_bind_info":{"monitor_name":"a","monitor_manufacturer":"b"}}})"));
    decodeDamagedCopies<GetCustomAppInfoByIdResp>(
        envelope(R"({"ret":0,"msg":"","data":{"steam|1":{"coverUrl":"c"}}})"));
}

TEST(HeaderInterceptorTest, RequestDataMustBeAnObject) {
    Dimension::getInstance().initDimensionFrom({"fn", "quorra", "stelo", "production", "official"});
    // A refusing origin is enough because the request must fail before anything is sent.
    test::ClientStack stack(test::refusingOrigin());
    try {
        test::await(stack.client.post(QStringLiteral("/x"), OrderedJson::Array{1, 2}));
        ADD_FAILURE() << "no exception";
    } catch (const HttpException &error) {
        // The rejection is reported as an HttpException of type unknown, not as a transport error.
        EXPECT_EQ(error.type(), HttpExceptionType::unknown);
        EXPECT_EQ(error.error(), QStringLiteral("the request data must be a JSON object"));
    }
    // The sequence is still 0, so the check runs before a sequence number is drawn.
    EXPECT_EQ(stack.sequence.current(), 0);
}

} // namespace
} // namespace stelo
