#include "ui/widget/video/native_video_controller.h"

#include "engine_bridge/host_messenger.h"
#include "engine_bridge/method_channel.h"
#include "engine_bridge/value_conversion.h"
#include "ui/widget/video/texture_frames.h"
#include "utils/async/owner_guard.h"
#include "utils/log/fe_log.h"
#include "utils/media/player_binding.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDebug>

#include <map>
#include <stdexcept>

namespace stelo {
namespace {

const QString kNativeVideoControllerTag = QStringLiteral("NativeVideoController");

std::chrono::milliseconds g_waitLimit = NativeVideoController::kDefaultWaitLimit;

// Outputs being made (they already receive their announcement) and made ones, by player handle.
std::map<qint64, QPointer<NativeVideoController>> &creating() {
    static std::map<qint64, QPointer<NativeVideoController>> table;
    return table;
}

std::map<qint64, QPointer<NativeVideoController>> &live() {
    static std::map<qint64, QPointer<NativeVideoController>> table;
    return table;
}

NativeVideoController *lookUp(const std::map<qint64, QPointer<NativeVideoController>> &table, qint64 handle) {
    const auto it = table.find(handle);
    return it != table.end() ? it->second.data() : nullptr;
}

std::optional<double> number(const engine::EncodableValue *value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto *d = value->getIf<double>()) {
        return *d;
    }
    if (const auto *i = value->getIf<int32_t>()) {
        return *i;
    }
    if (const auto *l = value->getIf<int64_t>()) {
        return static_cast<double>(*l);
    }
    return std::nullopt;
}

std::optional<qint64> integer(const engine::EncodableValue *value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto *i = value->getIf<int32_t>()) {
        return *i;
    }
    if (const auto *l = value->getIf<int64_t>()) {
        return *l;
    }
    return std::nullopt;
}

// {handle, configuration: {width, height, enableHardwareAcceleration, then the extras}}, sizes and
// handle as decimal texts.
engine::EncodableValue createArguments(qint64 handle, const VideoControllerConfiguration &configuration) {
    engine::EncodableMap settings{{"width", QString::number(configuration.width).toStdString()},
                                  {"height", QString::number(configuration.height).toStdString()},
                                  {"enableHardwareAcceleration", configuration.enableHardwareAcceleration}};
    settings.insert(settings.end(), configuration.extras.begin(), configuration.extras.end());
    return engine::EncodableMap{{"handle", QString::number(handle).toStdString()},
                                {"configuration", settings}};
}

engine::EncodableValue handleArguments(qint64 handle, engine::EncodableValue configuration) {
    engine::EncodableMap arguments{{"handle", QString::number(handle).toStdString()}};
    if (!configuration.isNull()) {
        arguments.emplace_back("configuration", std::move(configuration));
    }
    return arguments;
}

} // namespace

void NativeVideoController::setWaitLimit(std::chrono::milliseconds limit) {
    g_waitLimit = limit;
}

NativeVideoController::NativeVideoController(qint64 handle, QObject *parent)
    : QObject(parent)
    , m_handle(handle) {}

NativeVideoController *NativeVideoController::find(qint64 handle) {
    return lookUp(live(), handle);
}

QCoro::Task<NativeVideoController *>
NativeVideoController::create(QPointer<Player> player, VideoControllerConfiguration configuration) {
    if (!player) {
        throw std::runtime_error("no player");
    }
    const qint64 handle = player->handle();
    if (QPointer<NativeVideoController> existing = find(handle)) {
        if (existing->m_mayNeedSetUp) {
            co_await existing->announceAgain(configuration);
        }
        co_return existing.data();
    }
    if (!player->decoders().contains(QStringLiteral("h264"))) {
        throw std::runtime_error("unsupported operation: this libmpv has no h264 decoder");
    }
    if (!isPlayerBindingInitialized()) {
        throw std::runtime_error("the video player library is not initialised");
    }
    installHandler();
    QPointer<NativeVideoController> controller = new NativeVideoController(handle, player);
    creating()[handle] = controller;
    const auto abandon = [&controller, handle](const char *reason) {
        creating().erase(handle);
        delete controller.data();
        throw std::runtime_error(reason);
    };
    co_await player->setProperty(QStringLiteral("vo"), QStringLiteral("libmpv"));
    co_await player->setProperty(QStringLiteral("hwdec"), QStringLiteral("auto"));
    co_await player->setProperty(QStringLiteral("vid"), QStringLiteral("auto"));

    const MethodChannel channel(kVideoOutputChannel);
    const engine::MethodResponse reply = co_await channel.invokeMethodWithValues(
        QStringLiteral("VideoOutputManager.Create"), createArguments(handle, configuration));
    if (!player || !controller) {
        abandon("the player went while its output was made");
    }
    if (reply.kind != engine::MethodResponse::Kind::Success) {
        abandon("the video-output plugin refused the output");
    }
    if (controller->m_textureId < 0) {
        const auto announced =
            co_await qCoro(controller.data(), &NativeVideoController::textureIdChanged, g_waitLimit);
        if (!player || !controller || !announced) {
            abandon("the video-output plugin did not announce the texture in time");
        }
    }
    creating().erase(handle);
    live()[handle] = controller;
    connect(player, &Player::released, controller, [handle](qint64) {
        live().erase(handle);
        const MethodChannel dispose(kVideoOutputChannel);
        dispose.invokeMethodWithValues(QStringLiteral("VideoOutputManager.Dispose"),
                                       handleArguments(handle, {}));
    });
    co_return controller.data();
}

QCoro::Task<> NativeVideoController::announceAgain(VideoControllerConfiguration configuration) {
    const OwnerGuard guard(this);
    const MethodChannel channel(kVideoOutputChannel);
    // An output that exists keeps its settings and answers with its announcement once a window
    // has set it up.
    const engine::MethodResponse reply =
        co_await guarded(guard, channel.invokeMethodWithValues(QStringLiteral("VideoOutputManager.Create"),
                                                               createArguments(m_handle, configuration)));
    if (reply.kind == engine::MethodResponse::Kind::Success && m_mayNeedSetUp) {
        const auto announced = co_await qCoro(this, &NativeVideoController::announced, g_waitLimit);
        guard.ensureAlive();
        if (!announced) {
            log.w(kNativeVideoControllerTag,
                  QStringLiteral("output %1 not announced again in time").arg(m_handle));
        }
    }
}

QCoro::Task<> NativeVideoController::setVideoFilterAttributes(UniformMap uniforms) {
    engine::EncodableMap map;
    for (const auto &[name, text] : uniforms) {
        map.emplace_back(name.toStdString(), text.toStdString());
    }
    co_await send(QStringLiteral("VideoOutputManager.SetVideoFilterAttributes"), std::move(map));
}

QCoro::Task<> NativeVideoController::setTransposeAttributes(engine::EncodableMap attributes) {
    co_await send(QStringLiteral("VideoOutputManager.SetTransposeAttributes"), std::move(attributes));
}

QCoro::Task<> NativeVideoController::send(QString method, engine::EncodableValue configuration) {
    const MethodChannel channel(kVideoOutputChannel);
    const engine::MethodResponse reply =
        co_await channel.invokeMethodWithValues(method, handleArguments(m_handle, std::move(configuration)));
    if (reply.kind != engine::MethodResponse::Kind::Success) {
        qDebug().noquote() << method << "failed:" << QString::fromStdString(reply.errorCode);
    }
}

void NativeVideoController::installHandler() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    QObject::connect(&TextureFrames::instance(), &TextureFrames::contextEnded, qApp, [] {
        for (const auto &[handle, controller] : live()) {
            if (controller) {
                controller->m_mayNeedSetUp = true;
            }
        }
    });
    const engine::MethodChannel channel(appMessenger(), kVideoOutputChannel.toStdString());
    channel.setMethodCallHandler(&NativeVideoController::onPluginCall);
}

void NativeVideoController::onPluginCall(const engine::MethodCall &call,
                                         std::unique_ptr<engine::MethodResult> result) {
    qDebug().noquote() << QString::fromStdString(call.method) << toQVariant(call.arguments);
    try {
        if (call.method == "VideoOutput.Resize") {
            const std::optional<qint64> handle = integer(call.arguments.find("handle"));
            NativeVideoController *controller =
                handle ? (lookUp(creating(), *handle) ? lookUp(creating(), *handle) : find(*handle))
                       : nullptr;
            if (controller != nullptr) {
                controller->onResize(call.arguments);
            }
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "VideoOutput call failed:" << error.what();
    }
    result->success();
}

void NativeVideoController::onResize(const engine::EncodableValue &arguments) {
    const engine::EncodableValue *rect = arguments.find("rect");
    const std::optional<qint64> id = integer(arguments.find("id"));
    const double left = number(rect != nullptr ? rect->find("left") : nullptr).value_or(0);
    const double top = number(rect != nullptr ? rect->find("top") : nullptr).value_or(0);
    const double width = number(rect != nullptr ? rect->find("width") : nullptr).value_or(0);
    const double height = number(rect != nullptr ? rect->find("height") : nullptr).value_or(0);
    m_rect = QRectF(QPointF(left, top), QPointF(left + width, top + height));
    m_mayNeedSetUp = false;
    emit announced();
    if (id && *id != m_textureId) {
        m_textureId = *id;
        emit textureIdChanged(m_textureId);
    }
    if (width > 0 && height > 0 && !m_firstFrameRendered) {
        m_firstFrameRendered = true;
        emit firstFrameWasRendered();
    }
}

} // namespace stelo
