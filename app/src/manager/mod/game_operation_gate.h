#pragma once

// Install, update, reinstall, delete, placing and removal of one game touch the same download
// folder, rows and game folder, so they run one after another in the order they were asked. A
// second identical call while the first is the game's last queued call (a double click) does not
// run again: it awaits the first and gets its result. Once another call was queued behind the
// first, an identical call runs in its own turn, since its effect may undo the call between.
//
// A call still waiting or running when the gate goes (its owner was destroyed) ends with
// OwnerGone and never touches the gate again.

#include "utils/async/owner_guard.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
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
        if (const auto running = m_running.constFind(callKey);
            running != m_running.constEnd() && running->ticket == m_tails.value(gameId).ticket) {
            QFuture<T> shared = std::any_cast<QFuture<T>>(running->result);
            co_return co_await shared;
        }
        QPromise<T> result;
        result.start();
        Turn turn = enqueue({gameId});
        m_running.insert(callKey, Running{turn.ticket, result.future()});
        const OwnerGuard gate(m_life);
        const auto release = qScopeGuard([this, gate, &result, &turn, callKey] {
            if (gate.alive()) {
                if (m_running.value(callKey).ticket == turn.ticket) {
                    m_running.remove(callKey);
                }
                leave(turn);
            }
            result.finish();
            turn.done.finish();
        });
        try {
            co_await waitFor(gate, turn.previous);
            T value = co_await operation();
            result.addResult(value);
            co_return value;
        } catch (...) {
            result.setException(std::current_exception());
            throw;
        }
    }

    // Runs operation once it is the turn of every game of gameIds, which it holds together; it
    // is never shared.
    template <typename T>
    QCoro::Task<T> runForAll(QList<qint64> gameIds, std::function<QCoro::Task<T>()> operation) {
        Turn turn = enqueue(gameIds);
        const OwnerGuard gate(m_life);
        const auto release = qScopeGuard([this, gate, &turn] {
            if (gate.alive()) {
                leave(turn);
            }
            turn.done.finish();
        });
        co_await waitFor(gate, turn.previous);
        T value = co_await operation();
        co_return value;
    }

    // True while an operation of gameId runs or waits.
    bool isBusy(qint64 gameId) const { return m_tails.contains(gameId); }

private:
    struct Tail {
        quint64 ticket = 0;
        QFuture<void> done;
    };
    struct Running {
        quint64 ticket = 0;
        std::any result;
    };
    struct Turn {
        quint64 ticket = 0;
        QList<qint64> gameIds;
        QPromise<void> done;
        QList<QFuture<void>> previous;
    };

    // Queues a turn behind the current last call of each game, at once, so that a call asked
    // later never runs before it.
    Turn enqueue(const QList<qint64> &gameIds) {
        Turn turn;
        turn.ticket = ++m_lastTicket;
        turn.done.start();
        for (qint64 gameId : gameIds) {
            if (turn.gameIds.contains(gameId)) {
                continue;
            }
            turn.gameIds.append(gameId);
            const QFuture<void> previous = m_tails.value(gameId).done;
            if (previous.isValid()) {
                turn.previous.append(previous);
            }
            m_tails.insert(gameId, Tail{turn.ticket, turn.done.future()});
        }
        return turn;
    }

    void leave(const Turn &turn) {
        for (qint64 gameId : turn.gameIds) {
            if (m_tails.value(gameId).ticket == turn.ticket) {
                m_tails.remove(gameId);
            }
        }
    }

    static QCoro::Task<> waitFor(OwnerGuard gate, QList<QFuture<void>> previous) {
        for (QFuture<void> &earlier : previous) {
            if (!earlier.isFinished()) {
                co_await earlier;
                gate.ensureAlive();
            }
        }
    }

    QHash<qint64, Tail> m_tails;
    quint64 m_lastTicket = 0;
    QHash<QString, Running> m_running;
    // Declared last: it ends before the queues above are destroyed.
    LifeToken m_life;
};

} // namespace stelo
