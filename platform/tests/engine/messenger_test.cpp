/*
 * Exercises the binary messenger through a test loop. loop.app sends on a channel, handlers set on
 * loop.plugins answer through a Responder, and the reply callback runs on the UI thread. The tests
 * pin that every send gets exactly one reply status and that one sender's order is kept. They also
 * check that handlers can be replaced or removed, and that shutDown answers everything pending and
 * everything later with ShutDown.
 */
#include "test_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace stelo::engine {
namespace {

using Bytes = std::vector<uint8_t>;

struct Received {
    std::optional<ReplyStatus> status;
    Bytes bytes;
    std::thread::id thread;
};

// The calling thread is recorded too, so tests can check where replies are delivered.
BinaryReply recordInto(Received &received) {
    return [&received](ReplyStatus status, Bytes bytes) {
        received.status = status;
        received.bytes = std::move(bytes);
        received.thread = std::this_thread::get_id();
    };
}

TEST(Messenger, WorkerSendReachesTheHandlerAndTheReplyComesBackOnTheUiThread) {
    test::TestLoop loop;
    std::thread::id handlerThread;
    loop.plugins->setMessageHandler("ping", [&](std::span<const uint8_t> message, Responder responder) {
        handlerThread = std::this_thread::get_id();
        Bytes reply(message.begin(), message.end());
        reply.push_back(9);
        responder.reply(std::move(reply));
    });
    Received received;
    // The worker finishes before the loop runs, yet the handler and the reply both run on
    // uiThread.
    std::thread worker([&] { loop.app->send("ping", {1, 2}, recordInto(received)); });
    worker.join();
    ASSERT_TRUE(loop.runUntil([&] { return received.status.has_value(); }));
    EXPECT_EQ(handlerThread, loop.uiThread);
    EXPECT_EQ(received.thread, loop.uiThread);
    EXPECT_EQ(*received.status, ReplyStatus::Answered);
    EXPECT_EQ(received.bytes, (Bytes{1, 2, 9}));
}

TEST(Messenger, EveryMessageGetsExactlyOneReplyWhateverTheHandlerDoes) {
    test::TestLoop loop;
    loop.plugins->setMessageHandler("empty", [](std::span<const uint8_t>, Responder r) { r.reply({}); });
    loop.plugins->setMessageHandler("drop", [](std::span<const uint8_t>, Responder) {});
    loop.plugins->setMessageHandler("twice", [](std::span<const uint8_t>, Responder r) {
        r.reply({1});
        r.reply({2});
    });
    loop.plugins->setMessageHandler("other thread", [](std::span<const uint8_t>, Responder r) {
        std::thread([r = std::move(r)]() mutable { r.reply({3}); }).join();
    });
    loop.plugins->setMessageHandler(
        "throws", [](std::span<const uint8_t>, Responder) { throw std::runtime_error("handler failed"); });
    loop.plugins->setMessageHandler("throws anything", [](std::span<const uint8_t>, Responder) { throw 7; });
    struct Case {
        const char *channel;
        ReplyStatus status;
        Bytes bytes;
    };
    // nobody has no handler, drop lets its Responder die unanswered, and twice keeps only the
    // first reply. A reply from another thread still counts, and a thrown exception of any type
    // becomes NotAnswered.
    const std::vector<Case> cases = {
        {"nobody", ReplyStatus::NoHandler, {}},
        {"empty", ReplyStatus::Answered, {}},
        {"drop", ReplyStatus::NotAnswered, {}},
        {"twice", ReplyStatus::Answered, {1}},
        {"other thread", ReplyStatus::Answered, {3}},
        {"throws", ReplyStatus::NotAnswered, {}},
        {"throws anything", ReplyStatus::NotAnswered, {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.channel);
        int calls = 0;
        Received received;
        loop.app->send(row.channel, {0}, [&](ReplyStatus status, Bytes bytes) {
            ++calls;
            recordInto(received)(status, std::move(bytes));
        });
        // Running the pending tasks after the first reply lets a second reply, if one were sent,
        // raise calls above 1.
        ASSERT_TRUE(loop.runUntil([&] { return calls > 0; }));
        loop.runner->runPending();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(*received.status, row.status);
        EXPECT_EQ(received.bytes, row.bytes);
    }
}

TEST(Messenger, AThrowingReplyCallbackDoesNotStopTheDeliveriesAfterIt) {
    test::TestLoop loop;
    loop.plugins->setMessageHandler(
        "echo", [](std::span<const uint8_t> m, Responder r) { r.reply(Bytes(m.begin(), m.end())); });
    int delivered = 0;
    // The first two reply callbacks throw, and the third must still run exactly once.
    loop.app->send("echo", {1}, [](ReplyStatus, Bytes) { throw std::runtime_error("reply failed"); });
    loop.app->send("nobody", {2}, [](ReplyStatus, Bytes) { throw 7; });
    loop.app->send("echo", {3}, [&](ReplyStatus, Bytes) { ++delivered; });
    ASSERT_TRUE(loop.runUntil([&] { return delivered > 0; }));
    EXPECT_EQ(delivered, 1);
}

TEST(Messenger, KeepsTheOrderOfOneSenderAndNeverWaitsForTheHandler) {
    test::TestLoop loop;
    std::vector<uint8_t> seen;
    loop.plugins->setMessageHandler("seq",
                                    [&](std::span<const uint8_t> m, Responder) { seen.push_back(m[0]); });
    // All 200 sends queue up before the loop ever runs, and they arrive in the order sent.
    std::thread worker([&] {
        // Nothing runs the UI thread yet: these sends must all return anyway.
        for (int i = 0; i < 200; ++i) {
            loop.app->send("seq", {static_cast<uint8_t>(i)});
        }
    });
    worker.join();
    ASSERT_TRUE(loop.runUntil([&] { return seen.size() == 200; }));
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(seen[i], static_cast<uint8_t>(i));
    }
}

TEST(Messenger, HandlersCanBeReplacedAndRemoved) {
    test::TestLoop loop;
    std::string seen;
    loop.plugins->setMessageHandler("c", [&](std::span<const uint8_t>, Responder) { seen += "a"; });
    // The second registration replaces the first, so only b is appended.
    loop.plugins->setMessageHandler("c", [&](std::span<const uint8_t>, Responder) { seen += "b"; });
    loop.app->send("c", {});
    loop.runner->runPending();
    // A null handler removes the channel's handler, so the next send gets NoHandler.
    loop.plugins->setMessageHandler("c", nullptr);
    Received received;
    loop.app->send("c", {}, recordInto(received));
    loop.runner->runPending();
    EXPECT_EQ(seen, "b");
    EXPECT_EQ(received.status, ReplyStatus::NoHandler);
}

TEST(Messenger, ShutDownAnswersWhatIsPendingAndWhatComesAfter) {
    test::TestLoop loop;
    auto handlerAlive = std::make_shared<int>(0);
    std::weak_ptr<int> handlerState = handlerAlive;
    loop.plugins->setMessageHandler("c",
                                    [keep = std::move(handlerAlive)](std::span<const uint8_t>, Responder) {});
    Received queued;
    loop.app->send("c", {}, recordInto(queued));
    // shutDown answers the queued send at once with ShutDown, without the loop running. It also
    // releases the handler and what it captured, which the expired weak_ptr then shows.
    loop.messenger->shutDown();
    EXPECT_EQ(queued.status, ReplyStatus::ShutDown);
    EXPECT_TRUE(handlerState.expired()) << "handlers are dropped";

    Received late;
    loop.app->send("c", {}, recordInto(late));
    EXPECT_EQ(late.status, ReplyStatus::ShutDown) << "answered at once on the sending thread";
    bool ranAfterShutDown = false;
    // Registration after shutDown has no effect, so the following send never runs this handler.
    loop.plugins->setMessageHandler("c",
                                    [&](std::span<const uint8_t>, Responder) { ranAfterShutDown = true; });
    loop.app->send("c", {});
    loop.runner->runPending();
    EXPECT_FALSE(ranAfterShutDown);
}

} // namespace
} // namespace stelo::engine
