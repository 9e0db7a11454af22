#include "stereolift/image_transpose.h"

#include "engine_bridge/host_messenger.h"
#include "engine_bridge/method_channel.h"
#include "engine_bridge/value_conversion.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>

namespace stelo {
namespace {

const QString kImageTransposeTag = QStringLiteral("ImageTranspose");
const QString kChannel = QStringLiteral("stereolift");

} // namespace

ImageTranspose &ImageTranspose::instance() {
    static auto *transpose = new ImageTranspose(appMessenger());
    return *transpose;
}

QCoro::Task<bool> ImageTranspose::loadEngine(QString cacheDir) {
    return instance().load(std::move(cacheDir));
}

ImageTranspose::ImageTranspose(std::shared_ptr<engine::BinaryMessenger> messenger,
                               std::chrono::milliseconds waitLimit)
    : m_messenger(messenger)
    , m_channel(std::move(messenger), kChannel.toStdString())
    , m_waitLimit(waitLimit) {}

QCoro::Task<bool> ImageTranspose::load(QString cacheDir) {
    const OwnerGuard guard(this);
    if (!m_requested && !m_loaded) {
        m_requested = true;
        installHandler();
        const MethodChannel channel(kChannel, m_messenger);
        engine::EncodableMap arguments;
        arguments.emplace_back("cacheDir", cacheDir.toStdString());
        const engine::MethodResponse reply =
            co_await channel.invokeMethodWithValues(QStringLiteral("LoadEngine"), std::move(arguments));
        if (!guard) {
            co_return false;
        }
        if (reply.kind != engine::MethodResponse::Kind::Success) {
            log.w(kImageTransposeTag, QStringLiteral("LoadEngine failed: ") +
                                          QString::fromStdString(reply.errorCode) + QLatin1Char(' ') +
                                          QString::fromStdString(reply.errorMessage));
            finish(false);
        }
    }
    if (!m_loaded) {
        const auto finished = co_await qCoro(this, &ImageTranspose::loadFinished, m_waitLimit);
        if (!guard) {
            co_return false;
        }
        if (!finished && !m_loaded) {
            log.w(kImageTransposeTag, QStringLiteral("the engine did not finish loading in time"));
            finish(false);
        }
    }
    co_return *m_loaded;
}

void ImageTranspose::installHandler() {
    if (m_handlerInstalled) {
        return;
    }
    m_handlerInstalled = true;
    QPointer<ImageTranspose> self(this);
    m_channel.setMethodCallHandler(
        [self](const engine::MethodCall &call, std::unique_ptr<engine::MethodResult> result) {
            if (self) {
                self->onEngineCall(call, std::move(result));
            } else {
                result->success();
            }
        });
}

void ImageTranspose::onEngineCall(const engine::MethodCall &call,
                                  std::unique_ptr<engine::MethodResult> result) {
    const QString method = QString::fromStdString(call.method);
    qDebug().noquote() << method << toQVariant(call.arguments) << QStringLiteral("callback=") + method;
    if (call.method == "LoadEngineFinish") {
        if (m_loaded) {
            qDebug().noquote() << QStringLiteral("LoadEngineFinish: the load has already finished");
        } else {
            finish(true);
        }
    }
    // "Resize" and "Transpose2FileFinish" address transposition instances; this system makes none.
    result->success();
}

void ImageTranspose::finish(bool loaded) {
    m_loaded = loaded;
    emit loadFinished(loaded);
}

} // namespace stelo
