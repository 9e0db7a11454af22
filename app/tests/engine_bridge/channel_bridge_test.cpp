/*
 * Checks the bridge between the engine's method and event channels and their Qt-side wrappers,
 * using a TestMessenger with an app side and a plugins side. Each test installs a handler on one
 * side with the engine API and calls it from the other, often from a std::thread. It then waits on
 * the UI thread with QTest::qWaitFor, which keeps the event loop turning so queued handlers,
 * replies and events can arrive there. The cases cover the reply kinds and their conversion to Qt
 * values, the error codes for a missing handler and a shut-down messenger, how listeners on one
 * event channel share a subscription, and the process-wide hostMessenger().
 */
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine_bridge/event_channel.h"
#include "engine_bridge/method_channel.h"
#include "support/eventually.h"

#include "support/await.h"
#include "support/test_messenger.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace stelo {
namespace {

bool onUiThread() {
    // True when the calling thread is the one that owns the application object.
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A plugin's method channel as the application meets it.
void serveMethods(const test::TestMessenger &messenger) {
    engine::MethodChannel(messenger->plugins(), "fake")
        .setMethodCallHandler([](const engine::MethodCall &call, auto result) {
            if (call.method == "echo") {
                result->success(call.arguments);
            } else if (call.method == "fail") {
                result->error("AddGame Invalid arguments", "", call.arguments);
            } else {
                result->notImplemented();
            }
        });
}

TEST(ChannelBridge, AWorkerSendReachesTheAppHandlerOnTheUiThread) {
    test::TestMessenger messenger;
    bool handlerOnUi = false;
    engine::MethodChannel(messenger->app(), "app/side")
        .setMethodCallHandler([&](const engine::MethodCall &, auto r) {
            // The handler also checks the thread's objectName, so it must run on the thread named
            // main, not only on the application's thread.
            handlerOnUi = onUiThread() && QThread::currentThread()->objectName() == QStringLiteral("main");
            r->success("seen");
        });
    std::optional<engine::MethodResponse> response;
    bool replyOnUi = false;
    std::thread worker([&] {
        engine::MethodChannel(messenger->plugins(), "app/side")
            .invokeMethod("status", {}, [&](const auto &r) {
                replyOnUi = onUiThread();
                response = r;
            });
    });
    // The worker is joined before waiting, so the reply can only come through the UI thread's
    // event loop inside qWaitFor.
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, test::kFramesWaitMs));
    EXPECT_TRUE(handlerOnUi);
    EXPECT_TRUE(replyOnUi);
    EXPECT_EQ(response->value, engine::EncodableValue("seen"));
}

TEST(ChannelBridge, AwaitedCallsComeBackAsQtValues) {
    test::TestMessenger messenger;
    serveMethods(messenger);
    const MethodChannel channel(QStringLiteral("fake"), messenger->app());
    const QVariantMap game{{QStringLiteral("gameId"), QStringLiteral("steam_570")},
                           {QStringLiteral("platform"), 1}};

    const ChannelReply echoed = test::await(channel.invokeMethod(QStringLiteral("echo"), game));
    EXPECT_TRUE(echoed.isSuccess());
    EXPECT_EQ(echoed.value, QVariant(game));

    const ChannelReply failed = test::await(channel.invokeMethod(QStringLiteral("fail"), 3));
    EXPECT_EQ(failed.kind, ChannelReply::Kind::Error);
    EXPECT_EQ(failed.error.code, QStringLiteral("AddGame Invalid arguments"));
    EXPECT_EQ(failed.error.details, QVariant(3));

    EXPECT_EQ(test::await(channel.invokeMethod(QStringLiteral("other"))).kind,
              ChannelReply::Kind::NotImplemented);

    // Unlike invokeMethod, the result keeps the engine value, so it is compared with an
    // EncodableValue.
    const auto values = test::await(channel.invokeMethodWithValues(QStringLiteral("echo"), int64_t(2)));
    EXPECT_EQ(values.value, engine::EncodableValue(int64_t(2)));

    // A channel with no handler on the other side fails with kNoHandlerError instead of hanging.
    const ChannelReply missing = test::await(
        MethodChannel(QStringLiteral("absent"), messenger->app()).invokeMethod(QStringLiteral("x")));
    EXPECT_EQ(missing.error.code, QString::fromLatin1(engine::kNoHandlerError));

    // After shutDown, calls complete at once with kShutDownError.
    messenger->shutDown();
    const ChannelReply afterShutDown = test::await(channel.invokeMethod(QStringLiteral("echo")));
    EXPECT_EQ(afterShutDown.error.code, QString::fromLatin1(engine::kShutDownError));
}

// Keeps the sink it is handed so that worker threads can send events through it, and records each
// listen and cancel in order; the mutex guards both against the worker threads.
class SinkKeeper : public engine::StreamHandler {
public:
    std::mutex mutex;
    std::unique_ptr<engine::EventSink> sink;
    std::vector<std::string> calls;

protected:
    std::optional<engine::StreamError> OnListenInternal(const engine::EncodableValue &,
                                                        std::unique_ptr<engine::EventSink> events) override {
        std::lock_guard lock(mutex);
        calls.push_back("listen");
        sink = std::move(events);
        return std::nullopt;
    }
    std::optional<engine::StreamError> OnCancelInternal(const engine::EncodableValue &) override {
        std::lock_guard lock(mutex);
        calls.push_back("cancel");
        sink.reset();
        return std::nullopt;
    }
};

TEST(ChannelBridge, EventListenersShareOneSubscriptionAndHearAWorkerOnTheUiThread) {
    test::TestMessenger messenger;
    auto keeper = std::make_unique<SinkKeeper>();
    SinkKeeper *handler = keeper.get();
    engine::EventChannel(messenger->plugins(), "fake/event").setStreamHandler(std::move(keeper));
    EventChannel channel(QStringLiteral("fake/event"), {}, messenger->app());

    QVariantList first;
    QVariantList second;
    bool eventsOnUi = true;
    auto one = channel.listen([&](const QVariant &event) {
        eventsOnUi = eventsOnUi && onUiThread();
        first.append(event);
    });
    auto two = channel.listen([&](const QVariant &event) { second.append(event); });
    // Waits until the listen has reached the plugin side and the sink is stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler->sink != nullptr; }, test::kFramesWaitMs));
    // Each send runs on its own thread under the handler's mutex and is joined, so the event has
    // been sent before the wait begins; a sink already dropped by cancel is skipped.
    auto sendFromWorker = [handler](int state) {
        std::thread([handler, state] {
            std::lock_guard lock(handler->mutex);
            if (handler->sink) {
                handler->sink->success(
                    engine::EncodableMap{{"steam_570", engine::EncodableMap{{"state", state}}}});
            }
        }).join();
    };
    sendFromWorker(4);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first.size() == 1 && second.size() == 1; }, test::kFramesWaitMs));
    EXPECT_TRUE(eventsOnUi);
    const QVariant expected =
        QVariantMap{{QStringLiteral("steam_570"), QVariantMap{{QStringLiteral("state"), 4}}}};
    EXPECT_EQ(first.front(), expected);

    // Canceling one of two listeners leaves the subscription open, so the other still receives the
    // next event.
    one.cancel();
    sendFromWorker(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.size() == 2; }, test::kFramesWaitMs));
    EXPECT_EQ(first.size(), 1);

    // Replacing the last subscription with an empty one drops it, and only then does the plugin
    // side get a cancel.
    two = EventSubscription();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler->calls.size() == 2; }, test::kFramesWaitMs));
    auto three = channel.listen([&](const QVariant &event) { first.append(event); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler->sink != nullptr; }, test::kFramesWaitMs));
    sendFromWorker(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.size() == 2; }, test::kFramesWaitMs));
    // Two listeners led to one listen, and the new listener after the cancel started a fresh one.
    EXPECT_EQ(handler->calls, (std::vector<std::string>{"listen", "cancel", "listen"}));
}

TEST(ChannelBridge, TheProcessMessengerRunsAppCodeOnTheUiThread) {
    bool handlerOnUi = false;
    // hostMessenger() is shared by the whole process; a MethodChannel built without a messenger
    // talks through it.
    engine::MethodChannel(hostMessenger()->plugins(), "test/bridge")
        .setMethodCallHandler([&](const auto &, auto r) {
            handlerOnUi = onUiThread();
            r->success();
        });
    const ChannelReply reply =
        test::await(MethodChannel(QStringLiteral("test/bridge")).invokeMethod(QStringLiteral("x")));
    // Removes the handler so that no other test in the process meets it.
    hostMessenger()->plugins()->setMessageHandler("test/bridge", nullptr);
    EXPECT_TRUE(reply.isSuccess());
    EXPECT_TRUE(handlerOnUi);
}

} // namespace
} // namespace stelo
