#pragma once

// A temporary prefix whose application-support folder exists, with the log output pointed at it
// for one test.

#include "support/temp_prefix.h"

#include <QString>
#include <QStringList>

namespace stelo::test {

class TempLogFolder {
public:
    TempLogFolder();
    ~TempLogFolder();
    TempLogFolder(const TempLogFolder &) = delete;
    TempLogFolder &operator=(const TempLogFolder &) = delete;

    TempPrefix &prefix() { return m_prefix; }
    // <roaming>/<brand>/<product>/log
    QString folder() const;
    // Today's file of a thread and its lines (empty when there is none).
    QString todayFile(const QString &threadName) const;
    QStringList todayLines(const QString &threadName) const;

private:
    TempPrefix m_prefix;
};

} // namespace stelo::test
