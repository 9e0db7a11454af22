// The entry of the benchmarks that measure application code: a Qt application object for the
// code's events and threads, and the edition set as the application sets it at start-up, since
// its code reads the edition (log folders, the games listed) and refuses to run without one.

#include "dimension/dimension.h"
#include "run_benchmarks.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    stelo::Dimension::getInstance().initDimension();
    return stelo::bench::runBenchmarks(argc, argv);
}
