/*
 * Runs MethodChannel calls end to end through a test loop, with handle serving the plugin side.
 * Each response kind and each delivery failure is checked against the MethodResponse the caller
 * receives.
 */
#include "engine/method_channel.h"

#include "test_loop.h"

#include <gtest/gtest.h>

#include <optional>

namespace stelo::engine {
namespace {

using Kind = MethodResponse::Kind;

struct ChannelCase {
    const char *method;
    Kind kind;
    EncodableValue value;
    std::string errorCode;
};

// The answer depends on the method name. echo returns the arguments, fail returns them as error
// details, and later answers from a detached thread that owns the result. twice answers twice,
// drop lets the result be destroyed unanswered, and anything else is not implemented.
void handle(const MethodCall &call, std::unique_ptr<MethodResult> result) {
    if (call.method == "echo") {
        result->success(call.arguments);
    } else if (call.method == "fail") {
        result->error("failed", "asked to fail", call.arguments);
    } else if (call.method == "later") {
        std::thread([result = std::move(result)] { result->success("done later"); }).detach();
    } else if (call.method == "twice") {
        result->success(int32_t(1));
        result->error("late");
    } else if (call.method != "drop") {
        result->notImplemented();
    }
}

TEST(MethodChannel, CallsGetTheResponseTheHandlerGives) {
    test::TestLoop loop;
    MethodChannel(loop.plugins, "methods").setMethodCallHandler(&handle);
    const MethodChannel channel(loop.app, "methods");
    const EncodableValue arguments = EncodableMap{{"gameId", "steam_570"}, {"platform", int32_t(1)}};
    // twice yields only its first answer, and drop arrives as a kNoReplyError error.
    const std::vector<ChannelCase> cases = {
        {"echo", Kind::Success, arguments, ""},     {"fail", Kind::Error, arguments, "failed"},
        {"later", Kind::Success, "done later", ""}, {"twice", Kind::Success, int32_t(1), ""},
        {"unknown", Kind::NotImplemented, {}, ""},  {"drop", Kind::Error, {}, kNoReplyError},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.method);
        std::optional<MethodResponse> response;
        channel.invokeMethod(row.method, arguments, [&](const MethodResponse &r) { response = r; });
        ASSERT_TRUE(loop.runUntil([&] { return response.has_value(); }));
        EXPECT_EQ(response->kind, row.kind);
        EXPECT_EQ(response->errorCode, row.errorCode);
        if (row.kind == Kind::Success) {
            EXPECT_EQ(response->value, row.value);
        }
        // Only fail carries an error message and details: the fixed message text and the arguments
        // that were passed.
        if (row.method == std::string("fail")) {
            EXPECT_EQ(response->errorMessage, "asked to fail");
            EXPECT_EQ(response->errorDetails, arguments);
        }
    }
}

TEST(MethodChannel, DeliveryFailuresBecomeErrorResponses) {
    test::TestLoop loop;
    std::optional<MethodResponse> noHandler;
    MethodChannel(loop.app, "nobody").invokeMethod("x", {}, [&](const MethodResponse &r) { noHandler = r; });

    // {9, 9} is not a valid envelope, so the caller gets kBadReplyError.
    loop.plugins->setMessageHandler("garbage", [](std::span<const uint8_t>, Responder r) {
        r.reply({9, 9});
    });
    std::optional<MethodResponse> badReply;
    MethodChannel(loop.app, "garbage").invokeMethod("x", {}, [&](const MethodResponse &r) { badReply = r; });

    MethodChannel(loop.plugins, "strict").setMethodCallHandler([](const MethodCall &, auto result) {
        result->success();
    });
    std::optional<ReplyStatus> badCallStatus;
    std::optional<MethodResponse> badCall;
    // {3, 0} is an int32 cut short and so not a valid call. The serving side still answers, and
    // that answer maps to kBadCallError.
    loop.app->send("strict", {3, 0}, [&](ReplyStatus status, std::vector<uint8_t> bytes) {
        badCallStatus = status;
        badCall = responseFromReply("strict", status, bytes);
    });

    ASSERT_TRUE(loop.runUntil([&] { return noHandler && badReply && badCall; }));
    EXPECT_EQ(noHandler->kind, Kind::Error);
    EXPECT_EQ(noHandler->errorCode, kNoHandlerError);
    // The no-handler message names the channel.
    EXPECT_EQ(noHandler->errorMessage, "no handler for channel nobody");
    EXPECT_EQ(badReply->errorCode, kBadReplyError);
    EXPECT_EQ(badCallStatus, ReplyStatus::Answered);
    EXPECT_EQ(badCall->errorCode, kBadCallError);

    std::optional<MethodResponse> afterShutDown;
    // After shutDown, invokeMethod calls back before it returns, so no loop run comes before the
    // check on kShutDownError.
    loop.messenger->shutDown();
    MethodChannel(loop.app, "strict").invokeMethod("x", {}, [&](const MethodResponse &r) {
        afterShutDown = r;
    });
    ASSERT_TRUE(afterShutDown.has_value());
    EXPECT_EQ(afterShutDown->errorCode, kShutDownError);
}

} // namespace
} // namespace stelo::engine
