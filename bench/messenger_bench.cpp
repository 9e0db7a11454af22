// A round trip through the host's messenger as a plugin thread makes it: send from a worker
// thread, handled on the UI thread (Qt's event loop), reply back to the worker.

#include "engine/messenger.h"
#include "engine/method_channel.h"
#include "engine_bridge/qt_task_runner.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

using namespace stelo::engine;

std::shared_ptr<Messenger> benchMessenger() {
    static auto messenger = [] {
        auto created = Messenger::create(std::make_shared<stelo::QtTaskRunner>());
        created->app()->setMessageHandler(
            "bench/raw", [](std::span<const uint8_t> message, Responder responder) {
                responder.reply(std::vector<uint8_t>(message.begin(), message.end()));
            });
        MethodChannel(created->app(), "bench/method")
            .setMethodCallHandler(
                [](const MethodCall &call, auto result) { result->success(call.arguments); });
        return created;
    }();
    return messenger;
}

void waitFor(std::atomic<bool> &done) {
    done.wait(false);
    done.store(false);
}

void BM_RoundTripWorkerToUiAndBack(benchmark::State &state) {
    auto plugins = benchMessenger()->plugins();
    std::atomic<bool> done{false};
    const std::vector<uint8_t> message(64, 7);
    for (auto _ : state) {
        plugins->send("bench/raw", message, [&done](ReplyStatus, std::vector<uint8_t>) {
            done.store(true);
            done.notify_one();
        });
        waitFor(done);
    }
}
BENCHMARK(BM_RoundTripWorkerToUiAndBack)->UseRealTime();

void BM_MethodCallWorkerToUiAndBack(benchmark::State &state) {
    const MethodChannel channel(benchMessenger()->plugins(), "bench/method");
    const EncodableValue arguments =
        EncodableMap{{"gameId", "steam_570"}, {"platform", int32_t(1)}, {"exeName", ""}};
    std::atomic<bool> done{false};
    for (auto _ : state) {
        channel.invokeMethod("addGame", arguments, [&done](const MethodResponse &) {
            done.store(true);
            done.notify_one();
        });
        waitFor(done);
    }
}
BENCHMARK(BM_MethodCallWorkerToUiAndBack)->UseRealTime();

} // namespace

// The benchmarks run on a worker thread while the main thread runs Qt's event loop, as the UI
// thread does in the application.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::thread worker([&app] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    worker.join();
    return 0;
}
