#include "utils/log/log_pipeline.h"

#include <QThread>

#include <cstdio>

namespace stelo {

LogPipeline &LogPipeline::forCurrentThread()
{
    thread_local LogPipeline pipeline;
    return pipeline;
}

QString LogPipeline::threadName()
{
    const QString name = QThread::currentThread()->objectName();
    return name;
}

void LogPipeline::log(LogLevel, const QString &text, const LogError &error)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    if (error.present()) {
        std::fprintf(stderr, "Msg: %s\n", error.text().toUtf8().constData());
    }
}

void LogPipeline::flush() { std::fflush(stderr); }

} // namespace stelo
