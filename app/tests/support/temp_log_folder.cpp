#include "support/temp_log_folder.h"

#include "utils/log/torrin_log_output.h"
#include "utils/windows/windows_api.h"
#include "utils/windows/windows_utils.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace stelo::test {

TempLogFolder::TempLogFolder() {
    QDir().mkpath(WindowsAPI::getAppDataRoamingPath());
    TorrinLogOutput::forgetApplicationSupportDir();
}

TempLogFolder::~TempLogFolder() {
    // Later tests must not write into this prefix once it is gone.
    TorrinLogOutput::forgetApplicationSupportDir();
}

QString TempLogFolder::folder() const {
    return WindowsUtils::getApplicationSupportDir() + QStringLiteral("/log");
}

QString TempLogFolder::todayFile(const QString &threadName) const {
    return folder() + QLatin1Char('/') + TorrinLogOutput::fileName(QDate::currentDate(), threadName);
}

QStringList TempLogFolder::todayLines(const QString &threadName) const {
    QFile file(todayFile(threadName));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

} // namespace stelo::test
