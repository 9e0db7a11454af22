#pragma once

// Install, update, reinstall and delete of one game touch the same download folder, rows and
// game folder, so they run one after another. A second identical call while the first runs
// (a double click) does not run again: it awaits the first and gets its result.

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QScopeGuard>
#include <QString>

#include <any>
#include <exception>
#include <functional>
#include <utility>

namespace stelo {

class GameOperationGate {
public:
    // Runs operation for gameId after the game's earlier operations; key names the call (the
    // operation and its arguments).
    template <typename T>
    QCoro::Task<T> run(qint64 gameId, QString key, std::function<QCoro::Task<T>()> operation) {
        const QString callKey = QString::number(gameId) + QLatin1Char('/') + key;
        if (const auto running = m_running.constFind(callKey); running != m_running.constEnd()) {
            QFuture<T> shared = std::any_cast<QFuture<T>>(*running);
            co_return co_await shared;
        }
        QPromise<T> result;
        result.start();
        m_running.insert(callKey, result.future());
        QPromise<void> turn;
        turn.start();
        const QFuture<void> previous = m_tails.value(gameId).done;
        const quint64 ticket = ++m_lastTicket;
        m_tails.insert(gameId, Tail{ticket, turn.future()});
        const auto release = qScopeGuard([this, &result, &turn, callKey, gameId, ticket] {
            m_running.remove(callKey);
            if (m_tails.value(gameId).ticket == ticket) {
                m_tails.remove(gameId);
            }
            result.finish();
            turn.finish();
        });
        if (previous.isValid() && !previous.isFinished()) {
            co_await previous;
        }
        try {
            T value = co_await operation();
            result.addResult(value);
            co_return value;
        } catch (...) {
            result.setException(std::current_exception());
            throw;
        }
    }

    // True while an operation of gameId runs or waits.
    bool isBusy(qint64 gameId) const { return m_tails.contains(gameId); }

private:
    struct Tail {
        quint64 ticket = 0;
        QFuture<void> done;
    };

    QHash<qint64, Tail> m_tails;
    quint64 m_lastTicket = 0;
    QHash<QString, std::any> m_running;
};

} // namespace stelo
