#pragma once

// What the application needs from the native game monitor. The channel implementation is the
// default; another one (a test's, or a later platform's) can be put in its place, provided it was
// made through this interface, whose constructor stamps the interface's token on it.

#include "playwatch/game_status.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>

namespace stelo {

// A call the monitor answered with an error, or that found no monitor.
class PlaywatchError : public std::runtime_error {
public:
    PlaywatchError(const QString &code, const QString &message);

    const QString &code() const { return m_code; }

private:
    QString m_code;
};

class PlaywatchPlatform {
public:
    PlaywatchPlatform(const PlaywatchPlatform &) = delete;
    PlaywatchPlatform &operator=(const PlaywatchPlatform &) = delete;
    virtual ~PlaywatchPlatform() = default;

    // The implementation in use: a MethodChannelPlaywatch made on first use unless another one
    // was set. It lives as long as the process.
    static PlaywatchPlatform &instance();
    // Throws std::invalid_argument for an object that does not carry the interface's token.
    static void setInstance(std::unique_ptr<PlaywatchPlatform> instance);
    // Puts instance in place and hands the one in use back instead of destroying it, so that a
    // test can put it back; null goes back to the default made on first use. Throws like
    // setInstance for an object without the token.
    static std::unique_ptr<PlaywatchPlatform> exchangeInstance(std::unique_ptr<PlaywatchPlatform> instance);

    // Registers a game with the monitor; throws PlaywatchError when the call fails.
    virtual QCoro::Task<> addGame(int platform, QString gameId, QString exeName) = 0;
    // The one shared stream of status messages.
    virtual GameStatusStream *onAllGameStatusStream() = 0;

protected:
    PlaywatchPlatform();

private:
    static const void *token();

    const void *m_token;
};

} // namespace stelo
