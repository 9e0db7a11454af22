#pragma once

// The client of the 2D-to-3D engine on the "stereolift" channel. The engine is asked to load once
// per process; every caller waits for the same answer, which comes as "LoadEngineFinish". A failed
// request, an engine that does not answer within the wait limit, or no engine at all finish the
// load with false, so the player can go on without it.

#include "engine/binary_messenger.h"
#include "engine/method_channel.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace stelo {

class ImageTranspose : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultWaitLimit{10000};

    // The process's client, on the application's messenger.
    static ImageTranspose &instance();
    // What the player asks: the process's client loads the engine with that cache folder.
    static QCoro::Task<bool> loadEngine(QString cacheDir);

    explicit ImageTranspose(std::shared_ptr<engine::BinaryMessenger> messenger,
                            std::chrono::milliseconds waitLimit = kDefaultWaitLimit);

    QCoro::Task<bool> load(QString cacheDir);

signals:
    void loadFinished(bool loaded);

private:
    void installHandler();
    void onEngineCall(const engine::MethodCall &call, std::unique_ptr<engine::MethodResult> result);
    void finish(bool loaded);

    std::shared_ptr<engine::BinaryMessenger> m_messenger;
    engine::MethodChannel m_channel;
    std::chrono::milliseconds m_waitLimit;
    bool m_handlerInstalled = false;
    bool m_requested = false;
    std::optional<bool> m_loaded;
};

} // namespace stelo
