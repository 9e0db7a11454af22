#include "playwatch/method_channel_playwatch.h"

#include "engine_bridge/value_conversion.h"

namespace stelo {
namespace {

const QString kMethodChannel = QStringLiteral("playwatch");
const QString kEventChannel = QStringLiteral("playwatch/event");

// A map of text keys copied into a QVariantMap; throws when a key is not a text.
QVariantMap textKeyedMap(const engine::EncodableValue &value, const char *what) {
    const auto *entries = value.getIf<engine::EncodableMap>();
    if (!entries) {
        throw GameStatusFormatError(std::string(what) + " is not a map");
    }
    QVariantMap map;
    for (const auto &[key, entry] : *entries) {
        const auto *text = key.getIf<std::string>();
        if (!text) {
            throw GameStatusFormatError(std::string(what) + " has a key that is not a text");
        }
        map.insert(QString::fromStdString(*text), toQVariant(entry));
    }
    return map;
}

} // namespace

MethodChannelPlaywatch::MethodChannelPlaywatch(std::shared_ptr<engine::BinaryMessenger> messenger)
    : m_messenger(std::move(messenger))
    , m_channel(kMethodChannel, m_messenger) {}

QCoro::Task<> MethodChannelPlaywatch::addGame(int platform, QString gameId, QString exeName) {
    const engine::EncodableValue arguments = engine::EncodableMap{
        {"platform", static_cast<int32_t>(platform)},
        {"gameId", gameId.toStdString()},
        {"exeName", exeName.toStdString()},
    };
    const engine::MethodResponse response =
        co_await m_channel.invokeMethodWithValues(QStringLiteral("addGame"), arguments);
    switch (response.kind) {
    case engine::MethodResponse::Kind::Success:
        co_return;
    case engine::MethodResponse::Kind::Error:
        throw PlaywatchError(QString::fromStdString(response.errorCode),
                             QString::fromStdString(response.errorMessage));
    case engine::MethodResponse::Kind::NotImplemented:
        throw PlaywatchError(QStringLiteral("not-implemented"), QStringLiteral("addGame is not implemented"));
    }
}

GameStatusStream *MethodChannelPlaywatch::onAllGameStatusStream() {
    if (_statusStream) {
        return _statusStream.get();
    }
    _statusStream = std::make_unique<GameStatusStream>();
    m_eventChannel.emplace(kEventChannel, QVariant(), m_messenger);
    GameStatusStream *stream = _statusStream.get();
    m_subscription = m_eventChannel->listen(engine::EventStream::Listener{
        [stream](const engine::EncodableValue &message) {
            GameStatusMap statuses;
            try {
                statuses = _parseGameStatusMap(message);
            } catch (const GameStatusFormatError &error) {
                emit stream->errorReceived(QString::fromUtf8(error.what()));
                return;
            }
            emit stream->statusReceived(statuses);
        },
        [stream](const engine::StreamError &error) {
            emit stream->errorReceived(QString::fromStdString(error.code) + QStringLiteral(": ") +
                                       QString::fromStdString(error.message));
        },
        {}});
    return stream;
}

GameStatusMap MethodChannelPlaywatch::_parseGameStatusMap(const engine::EncodableValue &message) {
    const auto *entries = message.getIf<engine::EncodableMap>();
    if (!entries) {
        throw GameStatusFormatError("the status message is not a map");
    }
    GameStatusMap statuses;
    statuses.reserve(static_cast<qsizetype>(entries->size()));
    for (const auto &[key, value] : *entries) {
        const auto *gameKey = key.getIf<std::string>();
        if (!gameKey) {
            throw GameStatusFormatError("the status message has a key that is not a text");
        }
        statuses.append(
            {QString::fromStdString(*gameKey), GameStatus::fromMap(textKeyedMap(value, "a status"))});
    }
    return statuses;
}

} // namespace stelo
