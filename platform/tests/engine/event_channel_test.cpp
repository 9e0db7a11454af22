/*
 * Drives EventChannel on the serving side and EventStream on the calling side through a test loop.
 * RecordingHandler writes every listen and cancel into a Journal and parks the sink there. The
 * test and worker threads push events through that sink, and listeners receive them when the loop
 * runs. The tests cover shared subscriptions, errors and the end of a stream, refused listens, raw
 * method calls on the channel, and a sink used after its messenger is gone.
 */
#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include "test_loop.h"

#include <gtest/gtest.h>

#include <mutex>

namespace stelo::engine {
namespace {

// Records what the serving side sees and keeps the current sink where a worker can reach it.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::shared_ptr<EventSink> sink;
    std::optional<StreamError> refuse;
};

class RecordingHandler : public StreamHandler {
public:
    explicit RecordingHandler(Journal &journal)
        : m_journal(journal) {}

protected:
    // The call is recorded first, so a refused listen still shows in calls. When refuse is set it
    // is returned and the sink is not kept.
    std::optional<StreamError> OnListenInternal(const EncodableValue &,
                                                std::unique_ptr<EventSink> events) override {
        std::lock_guard lock(m_journal.mutex);
        m_journal.calls.push_back("listen");
        if (m_journal.refuse) {
            return m_journal.refuse;
        }
        m_journal.sink = std::move(events);
        return std::nullopt;
    }

    std::optional<StreamError> OnCancelInternal(const EncodableValue &) override {
        std::lock_guard lock(m_journal.mutex);
        m_journal.calls.push_back("cancel");
        return std::nullopt;
    }

private:
    Journal &m_journal;
};

struct Seen {
    std::vector<EncodableValue> events;
    std::vector<std::string> errors;
    int done = 0;
};

// Each callback captures seen by reference, so seen must outlive the stream's use of the listener.
EventStream::Listener recordInto(Seen &seen) {
    return {[&seen](const EncodableValue &event) { seen.events.push_back(event); },
            [&seen](const StreamError &error) { seen.errors.push_back(error.code); },
            [&seen] {
                ++seen.done;
            }};
}

void sendFromWorker(const std::shared_ptr<EventSink> &sink, const EncodableValue &event) {
    // Joining means the send has returned before the test goes on, while delivery to listeners
    // still waits for the loop to run.
    std::thread([sink, event] { sink->success(event); }).join();
}

TEST(EventChannel, ListenersShareOneSubscriptionAndCancelReListenStartsAFreshOne) {
    test::TestLoop loop;
    Journal journal;
    EventChannel(loop.plugins, "status/event").setStreamHandler(std::make_unique<RecordingHandler>(journal));
    EventStream stream(loop.app, "status/event");

    Seen first;
    Seen second;
    // Two listens produce a single listen call on the handler, and both listeners hear each event.
    const auto firstId = stream.listen(recordInto(first));
    const auto secondId = stream.listen(recordInto(second));
    ASSERT_TRUE(loop.runUntil([&] { return journal.sink != nullptr; }));
    const auto firstSink = journal.sink;
    sendFromWorker(firstSink, int32_t(1));
    ASSERT_TRUE(loop.runUntil([&] { return second.events.size() == 1; }));
    EXPECT_EQ(first.events, std::vector<EncodableValue>{int32_t(1)});

    stream.cancel(firstId);
    sendFromWorker(firstSink, int32_t(2));
    ASSERT_TRUE(loop.runUntil([&] { return second.events.size() == 2; }));
    EXPECT_EQ(first.events.size(), 1u) << "a cancelled listener hears nothing more";

    // Removing the last listener is what sends cancel; after it the first sink reports itself
    // inactive and event 3 goes nowhere.
    stream.cancel(secondId);
    ASSERT_TRUE(loop.runUntil([&] { return journal.calls.size() == 2; }));
    EXPECT_FALSE(firstSink->active());
    sendFromWorker(firstSink, int32_t(3));

    Seen third;
    stream.listen(recordInto(third));
    // A fresh listen yields a new sink. Event 4 through the old one must be dropped, so only 5
    // arrives.
    ASSERT_TRUE(loop.runUntil([&] { return journal.sink != firstSink; }));
    sendFromWorker(firstSink, int32_t(4));
    sendFromWorker(journal.sink, int32_t(5));
    ASSERT_TRUE(loop.runUntil([&] { return !third.events.empty(); }));
    // Draining the queue after the condition gives a stray event 4 the chance to show up before
    // the check.
    loop.runner->runPending();
    EXPECT_EQ(third.events, std::vector<EncodableValue>{int32_t(5)}) << "the old sink stays silent";
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"listen", "cancel", "listen"}));
    EXPECT_EQ(second.events.size(), 2u);
}

TEST(EventChannel, ErrorsAndTheEndOfTheStreamReachListeners) {
    test::TestLoop loop;
    Journal journal;
    EventChannel(loop.plugins, "s").setStreamHandler(std::make_unique<RecordingHandler>(journal));
    EventStream stream(loop.app, "s");
    Seen seen;
    stream.listen(recordInto(seen));
    ASSERT_TRUE(loop.runUntil([&] { return journal.sink != nullptr; }));
    // Error, then end of stream, then a success that comes too late: the listener sees one error,
    // no events, one done, and is removed from the stream.
    journal.sink->error("disk-full", "no space", int32_t(3));
    journal.sink->endOfStream();
    journal.sink->success(int32_t(9));
    ASSERT_TRUE(loop.runUntil([&] { return seen.done == 1; }));
    loop.runner->runPending();
    EXPECT_EQ(seen.errors, std::vector<std::string>{"disk-full"});
    EXPECT_TRUE(seen.events.empty());
    EXPECT_EQ(stream.listenerCount(), 0u);
}

TEST(EventChannel, AFailedListenIsReportedToTheListeners) {
    test::TestLoop loop;
    Journal journal;
    // A refusing handler passes its own code to the listener, while a name with no handler at all
    // yields kNoHandlerError.
    journal.refuse = StreamError{"refused", "not now", {}};
    EventChannel(loop.plugins, "refusing").setStreamHandler(std::make_unique<RecordingHandler>(journal));
    EventStream refusing(loop.app, "refusing");
    EventStream missing(loop.app, "missing");
    Seen refused;
    Seen unanswered;
    refusing.listen(recordInto(refused));
    missing.listen(recordInto(unanswered));
    ASSERT_TRUE(loop.runUntil([&] { return !refused.errors.empty() && !unanswered.errors.empty(); }));
    EXPECT_EQ(refused.errors, std::vector<std::string>{"refused"});
    EXPECT_EQ(unanswered.errors, std::vector<std::string>{kNoHandlerError});
}

TEST(EventChannel, CancelWithoutListenIsAnErrorAndOtherMethodsAreNotImplemented) {
    test::TestLoop loop;
    Journal journal;
    EventChannel(loop.plugins, "s").setStreamHandler(std::make_unique<RecordingHandler>(journal));
    const MethodChannel raw(loop.app, "s");
    std::optional<MethodResponse> cancel;
    std::optional<MethodResponse> other;
    // Called directly, cancel without a prior listen is an error and any other method name is not
    // implemented; neither reaches the handler.
    raw.invokeMethod("cancel", {}, [&](const MethodResponse &r) { cancel = r; });
    raw.invokeMethod("pause", {}, [&](const MethodResponse &r) { other = r; });
    ASSERT_TRUE(loop.runUntil([&] { return cancel && other; }));
    EXPECT_EQ(cancel->kind, MethodResponse::Kind::Error);
    EXPECT_EQ(other->kind, MethodResponse::Kind::NotImplemented);
    EXPECT_TRUE(journal.calls.empty());
}

TEST(EventChannel, ASinkOutlivingItsMessengerIsHarmless) {
    std::shared_ptr<EventSink> sink;
    {
        test::TestLoop loop;
        Journal journal;
        EventChannel(loop.plugins, "s").setStreamHandler(std::make_unique<RecordingHandler>(journal));
        EventStream stream(loop.app, "s");
        stream.listen({});
        ASSERT_TRUE(loop.runUntil([&] { return journal.sink != nullptr; }));
        sink = journal.sink;
        loop.messenger->shutDown();
    }
    // These calls come after the loop and messenger are destroyed, and the test passes if they
    // return without crashing.
    sink->success(int32_t(1));
    sink->endOfStream();
    sink.reset();
}

} // namespace
} // namespace stelo::engine
