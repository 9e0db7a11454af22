// What the first error of a process costs the thread that makes it, beside the second: an HTTP
// client error made on the UI thread and its failure result written out as a log line would take
// it, and the same for a JSON decoding error, its frames named by module and offset. Each
// iteration starts a fresh process (this program again), so that nothing the first error looks
// up is at hand yet; its resident memory before and after is reported too.

#include "manager/business/business_api.h"
#include "run_benchmarks.h"
#include "utils/http/http_exception.h"
#include "utils/json/json_read.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace stelo;

const char *const childVariable = "STELO_FIRST_EXCEPTION_CHILD";

double residentMib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

template <typename Work> double millisecondsOf(Work &&work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// An HTTP failure as the business layer makes it and logs it.
QString httpFailureLine() {
    const HttpException error(HttpExceptionType::connectionError, QStringLiteral("connection refused"));
    return ApiResult<QMap<QString, CustomAppInfo>>::httpFailure(error).toString();
}

QString jsonErrorText() {
    const JsonDecodeError error(QStringLiteral("\"ret\" must be a number"));
    return QString::fromUtf8(error.what()) + QLatin1Char('\n') + error.stackTrace().toString();
}

// The child's figures on one line: the first error's time, the second's, the memory growth.
template <typename Error> int runChild(Error error) {
    const double before = residentMib();
    const double first = millisecondsOf(error);
    const double after = residentMib();
    const double second = millisecondsOf(error);
    std::printf("%f %f %f\n", first, second, after - before);
    return 0;
}

// kind 0: an HTTP failure, 1: a JSON decoding error.
void BM_FirstErrorOfAFreshProcess(benchmark::State &state) {
    double totals[3] = {};
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), QString::number(state.range(0)));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(60000)) {
            state.SkipWithError("the child process did not finish");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 3) {
            state.SkipWithError("the child process gave no figures");
            return;
        }
        for (int i = 0; i < 3; ++i) {
            totals[i] += figures[i].toDouble();
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["first_ms"] = totals[0] / runs;
    state.counters["second_ms"] = totals[1] / runs;
    state.counters["first_rss_growth_mib"] = totals[2] / runs;
}
BENCHMARK(BM_FirstErrorOfAFreshProcess)
    ->ArgName("json")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet(childVariable)) {
        return qEnvironmentVariableIntValue(childVariable) == 0 ? runChild(httpFailureLine)
                                                                : runChild(jsonErrorText);
    }
    QCoreApplication app(argc, argv);
    return stelo::bench::runBenchmarks(argc, argv);
}
