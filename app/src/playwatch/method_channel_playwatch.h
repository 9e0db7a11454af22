#pragma once

// The monitor reached over its two channels: "playwatch" for calls, "playwatch/event" for the
// status messages.

#include "playwatch/playwatch_platform.h"

#include "engine/encodable_value.h"
#include "engine_bridge/event_channel.h"
#include "engine_bridge/host_messenger.h"
#include "engine_bridge/method_channel.h"

#include <memory>
#include <optional>

namespace stelo {

class MethodChannelPlaywatch final : public PlaywatchPlatform {
public:
    explicit MethodChannelPlaywatch(std::shared_ptr<engine::BinaryMessenger> messenger = appMessenger());

    // Sends "addGame" with "platform" (int32), "gameId" and "exeName"; the answer's value is
    // not used.
    QCoro::Task<> addGame(int platform, QString gameId, QString exeName) override;
    // Made on first use, then the same stream every time.
    GameStatusStream *onAllGameStatusStream() override;

private:
    // One status message as a map from monitor key to status; throws GameStatusFormatError when
    // it is not a map of text keys to status maps.
    static GameStatusMap _parseGameStatusMap(const engine::EncodableValue &message);

    std::shared_ptr<engine::BinaryMessenger> m_messenger;
    MethodChannel m_channel;
    std::unique_ptr<GameStatusStream> _statusStream;
    std::optional<EventChannel> m_eventChannel;
    EventSubscription m_subscription;
};

} // namespace stelo
