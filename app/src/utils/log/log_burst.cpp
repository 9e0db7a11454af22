/*
 * Holds the current thread's log lines for as long as each LogBurst lives.
 */
#include "utils/log/log_burst.h"

#include "utils/log/log_pipeline.h"

namespace stelo {

LogBurst::LogBurst() {
    LogPipeline::forCurrentThread().hold(true);
}

LogBurst::~LogBurst() {
    LogPipeline::forCurrentThread().hold(false);
}

} // namespace stelo
