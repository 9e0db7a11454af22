#include "playwatch/playwatch_platform.h"

#include "playwatch/method_channel_playwatch.h"

namespace stelo {
namespace {

// Never destroyed: status listeners may hold its stream until the process ends.
PlaywatchPlatform *&current() {
    static PlaywatchPlatform *platform = nullptr;
    return platform;
}

} // namespace

PlaywatchError::PlaywatchError(const QString &code, const QString &message)
    : std::runtime_error((message.isEmpty() ? code : code + QStringLiteral(": ") + message).toStdString())
    , m_code(code) {}

PlaywatchPlatform::PlaywatchPlatform()
    : m_token(token()) {}

const void *PlaywatchPlatform::token() {
    static const char kToken = 0;
    return &kToken;
}

PlaywatchPlatform &PlaywatchPlatform::instance() {
    if (!current()) {
        current() = new MethodChannelPlaywatch();
    }
    return *current();
}

void PlaywatchPlatform::setInstance(std::unique_ptr<PlaywatchPlatform> instance) {
    if (!instance || instance->m_token != token()) {
        throw std::invalid_argument("not a PlaywatchPlatform made with its token");
    }
    delete current();
    current() = instance.release();
}

std::unique_ptr<PlaywatchPlatform>
PlaywatchPlatform::exchangeInstance(std::unique_ptr<PlaywatchPlatform> instance) {
    if (instance && instance->m_token != token()) {
        throw std::invalid_argument("not a PlaywatchPlatform made with its token");
    }
    std::unique_ptr<PlaywatchPlatform> previous(current());
    current() = instance.release();
    return previous;
}

} // namespace stelo
