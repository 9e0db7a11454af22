#pragma once

// Starts every manager in its fixed order, awaiting the ones later managers depend on.

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace stelo {

class BaseAsyncMgr;

struct InitStep {
    BaseAsyncMgr *manager = nullptr;   // a manager to start with init()
    std::function<void()> synchronous; // or a synchronous step that may throw
    QString name;                      // the synchronous step's name in the log
    bool awaited = true;
};

class InitMgr {
public:
    static InitMgr &getInstance();

    QCoro::Task<> init();
    // From the start of init() until its last step has run.
    bool startingUp() const { return m_startingUp; }

    // The start-up order of the application.
    static QList<InitStep> defaultSteps();
    // Runs the steps in order; a manager that is not awaited runs interleaved with the next ones.
    static QCoro::Task<> runSteps(QList<InitStep> steps);

private:
    InitMgr() = default;

    bool m_startingUp = false;
};

} // namespace stelo
